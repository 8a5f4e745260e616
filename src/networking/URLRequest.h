#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/HTTPMethod.h"
#include "contract/SourceCachePolicy.h"
#include "platform/Crypto.h"
#include "platform/URL.h"

namespace karvel {

/// One header field of a request or response, name and value as written.
struct HTTPHeaderField {
    std::string name;
    std::string value;

    bool operator==(const HTTPHeaderField&) const = default;
};

/// A request ready to go on the wire: what the gate built and the transport sends.
/// Header fields go out in the order held here.
struct URLRequest {
    URL url;
    HTTPMethod method = HTTPMethod::get;
    std::optional<Bytes> body;
    /// Seconds the transfer may stay idle, connecting included.
    double timeoutInterval = 60;
    /// Travels with the request; the transport keeps no cache, so every policy loads.
    SourceCachePolicy cachePolicy = SourceCachePolicy::useProtocolCachePolicy;
    std::vector<HTTPHeaderField> headerFields;
    /// The lower-cased host of the source's self-hosted server when the gate found
    /// the request addressed to it: only hops to this host may reach a private address.
    std::optional<std::string> selfHostedHost;
    /// The names of the fields a session step set: they are for the request's own
    /// origin, and a redirect to another origin drops them.
    std::vector<std::string> sessionFieldNames;

    explicit URLRequest(URL url) : url(std::move(url)) {}

    /// The value of the first field of this name, ignoring ASCII letter case.
    std::optional<std::string> value(std::string_view name) const;
    /// Replaces the field of this name (ignoring case), name and value, where it
    /// stands; appends it when there is none.
    void setValue(std::string value, std::string name);
    /// Removes every field of this name, ignoring case.
    void removeValue(std::string_view name);

    bool operator==(const URLRequest&) const = default;
};

/// The head of a received response.
struct HTTPURLResponse {
    std::int64_t statusCode = 0;
    /// The address this response came from: the last hop after followed redirects.
    URL url;
    /// Fields in the order received, repeated fields (Set-Cookie) kept apart.
    std::vector<HTTPHeaderField> headerFields;

    explicit HTTPURLResponse(URL url) : url(std::move(url)) {}
    HTTPURLResponse(std::int64_t statusCode, URL url, std::vector<HTTPHeaderField> headerFields)
        : statusCode(statusCode), url(std::move(url)), headerFields(std::move(headerFields)) {}

    /// The value of the first field of this name, ignoring ASCII letter case.
    std::optional<std::string> value(std::string_view name) const;
    /// Every value of this name, ignoring case, in received order.
    std::vector<std::string> values(std::string_view name) const;

    bool operator==(const HTTPURLResponse&) const = default;
};

/// Header names compare without regard to ASCII letter case.
bool headerNamesEqual(std::string_view a, std::string_view b) noexcept;

}  // namespace karvel
