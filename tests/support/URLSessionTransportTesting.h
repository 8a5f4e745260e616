#pragma once

#include <string>

#include "networking/URLSessionTransport.h"

namespace karvel {

/// The test-only settings of `URLSessionTransport`. Defined in the test support
/// library alone, so the program has no way to set them.
class URLSessionTransportTesting {
public:
    /// Trusts the authority in this PEM file in place of the system store.
    static void trustAuthority(URLSessionTransport& transport, std::string pemFile);
    /// Connections to host:port go to 127.0.0.1:loopbackPort without a lookup,
    /// and may reach nothing else.
    static void mapToLoopback(URLSessionTransport& transport, std::string host, int port, int loopbackPort);
    /// How often a waiting transfer looks at its cancellation token and timers.
    static void setPollInterval(URLSessionTransport& transport, std::chrono::milliseconds interval);
};

}  // namespace karvel
