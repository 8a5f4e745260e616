#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// Which redirects the transport may follow for a request.
enum class RedirectPolicy { deny, sameAllowedDomain, anyAllowedDomain };

constexpr std::string_view rawValue(RedirectPolicy value) noexcept {
    switch (value) {
    case RedirectPolicy::deny: return "deny";
    case RedirectPolicy::sameAllowedDomain: return "sameAllowedDomain";
    case RedirectPolicy::anyAllowedDomain: return "anyAllowedDomain";
    }
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<RedirectPolicy> redirectPolicyFromRaw(std::string_view text) noexcept {
    if (text == "deny") return RedirectPolicy::deny;
    if (text == "sameAllowedDomain") return RedirectPolicy::sameAllowedDomain;
    if (text == "anyAllowedDomain") return RedirectPolicy::anyAllowedDomain;
    return std::nullopt;
}

}  // namespace karvel
