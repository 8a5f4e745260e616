#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Date.h"
#include "platform/URL.h"

namespace karvel {

/// One cookie as a response set it.
struct HTTPCookie {
    std::string name;
    std::string value;
    /// The Domain attribute lower-cased without a leading ".", or the response's
    /// lower-cased host when there is none.
    std::string domain;
    std::string path;
    bool secure = false;
    /// Absent for a cookie without Expires or Max-Age; Max-Age of zero or less gives
    /// the earliest time there is.
    std::optional<Date> expiresAt;

    bool operator==(const HTTPCookie&) const = default;

    /// Reads one Set-Cookie field value received from `responseURL` at `now`
    /// (RFC 6265 section 5.2). Nothing for a malformed cookie, and nothing for one
    /// whose Domain the response's host does not lie in (section 5.3 step 6), so
    /// that no provider can set cookies for another host.
    static std::optional<HTTPCookie> parse(std::string_view setCookie, const URL& responseURL, Date now);

    /// A cookie date (RFC 6265 section 5.1.1), as in Expires.
    static std::optional<Date> parseCookieDate(std::string_view text);
};

}  // namespace karvel
