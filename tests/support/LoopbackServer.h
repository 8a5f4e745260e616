#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace karvel::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// One request as the loopback server read it off the wire.
struct ServedRequest {
    std::string method;
    std::string target;
    /// Header fields in the order they were sent, names as sent.
    HeaderList fields;
    std::string body;

    /// The first field of this name, ignoring letter case.
    std::optional<std::string> field(std::string_view name) const;
    std::size_t count(std::string_view name) const;
};

class ServerConnection;

/// How a handler answers one request. Every wait is bounded and ends early when
/// the server stops or the client goes away.
class ServerExchange {
public:
    const ServedRequest& request() const { return request_; }

    /// A complete response with Content-Length and "Connection: close" added.
    void respond(int status, const HeaderList& fields = {}, std::string_view body = {});
    /// A head without Content-Length, then the chunks, `pause` apart.
    void respondChunked(int status, const HeaderList& fields, const std::vector<std::string>& chunks,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    /// The head (with the given fields only), then the body `step` bytes at a time, `pause` apart.
    void drip(int status, const HeaderList& fields, std::string_view body, std::size_t step,
              std::chrono::milliseconds pause);
    /// Bytes exactly as given.
    bool writeRaw(std::string_view bytes);
    /// Says nothing until the client closes, the server stops or `limit` passes.
    void stall(std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Waits `duration`, ending early when the server stops.
    void pause(std::chrono::milliseconds duration);

private:
    friend class LoopbackServer;
    ServerExchange(ServerConnection& connection, ServedRequest request)
        : connection_(connection), request_(std::move(request)) {}

    ServerConnection& connection_;
    ServedRequest request_;
};

using ServerHandler = std::function<void(ServerExchange&)>;

/// An HTTP or HTTPS server on 127.0.0.1 (or ::1) at an ephemeral port, for tests.
/// It reads one request per connection, records it, lets the handler answer and
/// closes the connection. It stops, joining every thread, when destroyed. The HTTPS
/// form presents the provider.test certificate of `TestCertificates`.
class LoopbackServer {
public:
    enum class Scheme { http, https };
    enum class Address { ipv4, ipv6 };

    LoopbackServer(Scheme scheme, ServerHandler handler, Address address = Address::ipv4);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    /// Every request read so far, in arrival order.
    std::vector<ServedRequest> requests() const;
    /// How many connections were accepted.
    std::size_t connectionCount() const { return connections_.load(); }

private:
    void acceptLoop();
    void serve(int socket);

    ServerHandler handler_;
    int listener_ = -1;
    int port_ = 0;
    void* tlsContext_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};
    mutable std::mutex mutex_;
    std::vector<ServedRequest> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace karvel::testing
