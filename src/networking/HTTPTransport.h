#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "contract/RedirectPolicy.h"
#include "networking/CancellationToken.h"
#include "networking/URLRequest.h"
#include "platform/Crypto.h"

namespace karvel {

/// The body and head of the final response of one request.
struct TransportResponse {
    Bytes body;
    HTTPURLResponse response;
};

/// The raw HTTP sender beneath the network service: sends an already validated
/// request, holding the response to a byte limit and redirects to https targets
/// inside the allowed domains. Blocks the calling thread until the transfer ends.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;

    /// Throws a `SourceError` for a refusal (too large a response, a header that
    /// could split the request, an address the request may not reach) and a
    /// `URLError` when the transfer fails. A redirect that is not followed is
    /// returned as the response. Cancelling `cancellation` ends the transfer.
    virtual TransportResponse send(const URLRequest& request, RedirectPolicy redirectPolicy,
                                   const std::set<std::string>& allowedDomains, std::int64_t maximumResponseBytes,
                                   const CancellationToken& cancellation) = 0;
};

}  // namespace karvel
