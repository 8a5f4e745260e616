#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "contract/RequestDescriptor.h"
#include "contract/SelfHostedServer.h"
#include "contract/SourceManifest.h"
#include "networking/NetworkPolicy.h"
#include "networking/SourceRateLimiter.h"
#include "networking/ValidatedRequest.h"
#include "platform/Date.h"

namespace karvel {

/// The one gate every request of a source passes before anything goes on the wire:
/// declared capabilities and domains, the policy's limits and the source's rate
/// limit. Copies share one rate limiter; the gate itself holds no mutable state.
class PolicyGate {
public:
    /// The clock gives the time charged to the rate limiter; it must outlive the gate.
    PolicyGate(NetworkPolicy policy, std::shared_ptr<SourceRateLimiter> rateLimiter, std::string userAgent,
               const Clock& clock = systemClock());

    const NetworkPolicy& policy() const noexcept { return policy_; }
    const std::shared_ptr<SourceRateLimiter>& rateLimiter() const noexcept { return rateLimiter_; }
    const std::string& userAgent() const noexcept { return userAgent_; }

    /// Checks the request and turns it into one ready to send, or throws the
    /// `SourceError::policyViolation` of the first rule it breaks. `server` is the
    /// source's configured self-hosted server, if any. A request that gets past
    /// the rate limit is counted even when a later check refuses it.
    ValidatedRequest validate(const RequestDescriptor& descriptor, const SourceManifest& manifest,
                              const std::optional<SelfHostedServer>& server) const;

    /// The one host rule of the system: `host` equals a domain of the set or lies
    /// below one ("." and the domain at its end). Exact as to letter case and a
    /// trailing dot; callers lower-case both sides first.
    static bool isHost(std::string_view host, const std::set<std::string>& allowedBy);

private:
    NetworkPolicy policy_;
    std::shared_ptr<SourceRateLimiter> rateLimiter_;
    std::string userAgent_;
    const Clock* clock_;
};

}  // namespace karvel
