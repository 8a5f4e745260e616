#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "networking/HTTPTransport.h"

namespace karvel::testing {

/// An `HTTPTransport` that answers each call with the next step of a script and
/// records what it was asked. Runs out loudly: a call without a step left throws
/// a `std::logic_error`.
class ScriptedHTTPTransport final : public HTTPTransport {
public:
    using Step = std::function<TransportResponse(const URLRequest&, const CancellationToken&)>;

    struct Call {
        URLRequest request;
        RedirectPolicy redirectPolicy;
        std::set<std::string> allowedDomains;
        std::int64_t maximumResponseBytes;
    };

    /// A response from the request's own URL, or from `finalURL` when given.
    ScriptedHTTPTransport& respond(std::int64_t status, std::vector<HTTPHeaderField> fields = {}, Bytes body = {},
                                   std::optional<std::string> finalURL = std::nullopt);
    /// Throws a copy of `error`.
    template <class E>
    ScriptedHTTPTransport& fail(E error) {
        return then([error](const URLRequest&, const CancellationToken&) -> TransportResponse { throw error; });
    }
    ScriptedHTTPTransport& then(Step step);

    TransportResponse send(const URLRequest& request, RedirectPolicy redirectPolicy,
                           const std::set<std::string>& allowedDomains, std::int64_t maximumResponseBytes,
                           const CancellationToken& cancellation) override;

    std::vector<Call> calls() const;

private:
    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    std::vector<Call> calls_;
};

}  // namespace karvel::testing
