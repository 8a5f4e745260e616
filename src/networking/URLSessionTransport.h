#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "networking/HTTPTransport.h"
#include "networking/URLSessionConfiguration.h"

namespace karvel {

class URLSessionTransportTesting;

/// The HTTP transport on libcurl. Each request gets its own `BoundedRequestDelegate`
/// and connections; nothing is shared between two requests, so one transport may
/// serve many threads at once. No cookie engine, credentials (.netrc), proxy,
/// HSTS or alt-svc store, cache or compression; http and https only, TLS 1.2 or
/// later, certificates always verified against the system store.
class URLSessionTransport final : public HTTPTransport {
public:
    /// Forces the cookie, credential and cache settings of `configuration` off.
    explicit URLSessionTransport(URLSessionConfiguration configuration);

    const URLSessionConfiguration& configuration() const noexcept { return configuration_; }

    TransportResponse send(const URLRequest& request, RedirectPolicy redirectPolicy,
                           const std::set<std::string>& allowedDomains, std::int64_t maximumResponseBytes,
                           const CancellationToken& cancellation) override;

    /// What only tests may set, through `URLSessionTransportTesting` (defined in the
    /// test support library, never in the program): an extra authority to trust,
    /// names whose connections go to 127.0.0.1 instead of being looked up, and the
    /// interval at which a waiting transfer looks at its clock.
    struct LoopbackMapping {
        std::string host;
        int port;
        int loopbackPort;
    };
    struct TestingOptions {
        std::string authorityFile;
        std::vector<LoopbackMapping> loopbackMappings;
        /// How often a waiting transfer looks at its cancellation token and its
        /// timers; tests that use short timeouts set it short.
        std::chrono::milliseconds pollInterval{50};
    };

private:
    friend class URLSessionTransportTesting;

    URLSessionConfiguration configuration_;
    TestingOptions testing_;
};

}  // namespace karvel
