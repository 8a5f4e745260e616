#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "contract/RedirectPolicy.h"
#include "contract/RetryPolicy.h"
#include "networking/URLRequest.h"

namespace karvel {

/// What the gate hands to the network service: the request ready to send and what
/// the transport must still enforce while it runs.
struct ValidatedRequest {
    URLRequest request;
    /// The manifest's domains in lower case, plus the self-hosted server's host
    /// when the request goes to it; redirect targets are judged against it.
    std::set<std::string> allowedDomains;
    RedirectPolicy redirectPolicy;
    std::int64_t maximumResponseBytes;
    /// `maximumAttempts` already checked to lie in 1...3.
    RetryPolicy retryPolicy;
    std::optional<std::string> sessionID;

    bool operator==(const ValidatedRequest&) const = default;
};

}  // namespace karvel
