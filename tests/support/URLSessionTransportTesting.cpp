/*
 * Sets the transport's testing_ settings directly, with one field per helper.
 */
#include "support/URLSessionTransportTesting.h"

namespace karvel {

void URLSessionTransportTesting::trustAuthority(URLSessionTransport& transport, std::string pemFile) {
    transport.testing_.authorityFile = std::move(pemFile);
}

void URLSessionTransportTesting::mapToLoopback(URLSessionTransport& transport, std::string host, int port,
                                               int loopbackPort) {
    // Appends rather than replaces, so repeated calls for the same host and port keep every
    // earlier mapping alongside the new one.
    transport.testing_.loopbackMappings.push_back({std::move(host), port, loopbackPort});
}

void URLSessionTransportTesting::setPollInterval(URLSessionTransport& transport, std::chrono::milliseconds interval) {
    transport.testing_.pollInterval = interval;
}

}  // namespace karvel
