/*
 * A loopback HTTP or HTTPS server for tests. The constructor binds a free port on the loopback
 * address and starts an accept thread, which spawns one worker thread per connection. Each worker
 * does the TLS handshake if configured, reads the request head and body under one deadline,
 * records the request and passes a `ServerExchange` to the handler. Every wait in
 * `ServerConnection` polls or sleeps in short slices and checks the server's shared `stopping_`
 * flag. This lets the destructor stop and join all threads promptly.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

#include "support/TestCertificates.h"

namespace karvel::testing {

namespace {

using Clock = std::chrono::steady_clock;
// The poll and sleep granularity: a stop request is noticed within about 20 ms.
constexpr auto slice = std::chrono::milliseconds(20);
// One deadline for reading the whole request, counted from the end of the handshake.
constexpr auto readLimit = std::chrono::seconds(5);
// Checked before each read, so buffered input can pass it by up to one 16 KiB buffer before
// reading stops.
constexpr std::size_t maximumHeadBytes = 65536;
// A request whose Content-Length exceeds this is neither recorded nor handed to the handler.
constexpr std::size_t maximumBodyBytes = 8 * 1024 * 1024;

// Lowers ASCII letters only: 'A' (65) plus 32 gives 'a' (97). Other bytes are compared unchanged.
char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerASCII(a[i]) != lowerASCII(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Codes outside this list get the generic phrase "Status".
std::string reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Returns the status line and the given fields with no blank line at the end. Each caller appends
// its own framing fields and the terminating blank line.
std::string head(int status, const HeaderList& fields) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    for (const auto& [name, value] : fields) text += name + ": " + value + "\r\n";
    return text;
}

}  // namespace

/// One accepted connection, plain or TLS.
class ServerConnection {
public:
    // `stopping` refers to the server's flag, so a connection must not outlive its server. Workers
    // are joined in the destructor before the server goes away.
    ServerConnection(int socket, SSL* tls, const std::atomic<bool>& stopping)
        : socket_(socket), tls_(tls), stopping_(stopping) {}

    /// Waits for input until `deadline`; false on timeout, stop or hang-up without data.
    bool waitReadable(Clock::time_point deadline) {
        // Bytes OpenSSL has already decrypted into its buffer do not make the socket readable, so
        // they are checked before polling.
        if (tls_ && SSL_pending(tls_) > 0) return true;
        while (!stopping_.load()) {
            pollfd descriptor{socket_, POLLIN, 0};
            int ready = ::poll(&descriptor, 1, static_cast<int>(slice.count()));
            if (ready > 0) return true;
            // EINTR is retried. Any other poll error counts as not readable.
            if (ready < 0 && errno != EINTR) return false;
            // The deadline is checked only after a slice has passed, so a wait can overshoot it by
            // up to one slice.
            if (Clock::now() >= deadline) return false;
        }
        return false;
    }

    /// Bytes read, 0 at end of stream, -1 on failure or timeout.
    long readSome(char* buffer, std::size_t size, Clock::time_point deadline) {
        if (!waitReadable(deadline)) return -1;
        if (tls_) {
            int count = SSL_read(tls_, buffer, static_cast<int>(size));
            if (count > 0) return count;
            // A clean TLS close (close_notify) reads as end of stream (0). Every other TLS error
            // is -1.
            return SSL_get_error(tls_, count) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        ssize_t count = ::recv(socket_, buffer, size, 0);
        return count < 0 ? -1 : static_cast<long>(count);
    }

    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            if (stopping_.load()) return false;
            long count;
            if (tls_) {
                count = SSL_write(tls_, bytes.data(), static_cast<int>(bytes.size()));
            } else {
                // MSG_NOSIGNAL stops this send from raising SIGPIPE. TLS writes rely on SIGPIPE
                // being ignored process-wide instead.
                count = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            }
            // Partial writes loop until everything is sent. A zero or negative count, including a
            // send timeout, ends the write with false.
            if (count <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
        return true;
    }

    /// Waits until the peer closes (or sends anything), the server stops or `limit` passes.
    void waitForClose(std::chrono::milliseconds limit) {
        auto deadline = Clock::now() + limit;
        while (!stopping_.load() && Clock::now() < deadline) {
            pollfd descriptor{socket_, POLLIN | POLLRDHUP, 0};
            int ready = ::poll(&descriptor, 1, static_cast<int>(slice.count()));
            if (ready > 0) {
                char byte;
                // POLLRDHUP reports that the peer closed its write side.
                if (descriptor.revents & (POLLRDHUP | POLLHUP | POLLERR)) return;
                // MSG_PEEK leaves the byte unread. A result of zero or less means the peer has
                // closed.
                if (::recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return;
                // Unexpected input (a TLS alert, say); keep waiting for the close.
                std::this_thread::sleep_for(slice);
            }
        }
    }

    void pause(std::chrono::milliseconds duration) {
        auto deadline = Clock::now() + duration;
        while (!stopping_.load() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::min<Clock::duration>(slice, deadline - Clock::now()));
    }

    const std::atomic<bool>& stopping() const { return stopping_; }

private:
    int socket_;
    SSL* tls_;
    const std::atomic<bool>& stopping_;
};

// Names are compared without regard to ASCII case. If a field repeats, the first value wins;
// `count` reports how many there are.
std::optional<std::string> ServedRequest::field(std::string_view name) const {
    for (const auto& [fieldName, value] : fields)
        if (equalIgnoringCase(fieldName, name)) return value;
    return std::nullopt;
}

std::size_t ServedRequest::count(std::string_view name) const {
    std::size_t count = 0;
    for (const auto& entry : fields)
        if (equalIgnoringCase(entry.first, name)) ++count;
    return count;
}

void ServerExchange::respond(int status, const HeaderList& fields, std::string_view body) {
    std::string text = head(status, fields);
    // Exactly one response per connection: the length comes from the body and `Connection: close`
    // tells the client not to reuse the socket.
    text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    text += body;
    connection_.write(text);
}

void ServerExchange::respondChunked(int status, const HeaderList& fields,
                                    const std::vector<std::string>& chunks,
                                    std::chrono::milliseconds pause) {
    std::string text = head(status, fields) + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    if (!connection_.write(text)) return;
    for (const auto& chunk : chunks) {
        char size[32];
        // Chunk sizes are written in lowercase hex, so a 26-byte chunk starts with "1a\r\n".
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        if (!connection_.write(std::string(size) + chunk + "\r\n")) return;
        if (pause.count() > 0) connection_.pause(pause);
    }
    // A zero-size chunk and an empty trailer end the body.
    connection_.write("0\r\n\r\n");
}

void ServerExchange::drip(int status, const HeaderList& fields, std::string_view body, std::size_t step,
                          std::chrono::milliseconds pause) {
    // No Content-Length or chunking is sent, so the client sees the body end only when the
    // connection closes.
    if (!connection_.write(head(status, fields) + "Connection: close\r\n\r\n")) return;
    // Sends `step` bytes, then pauses. For a 10-byte body with step 4, it writes 4, 4 and 2 bytes.
    for (std::size_t offset = 0; offset < body.size(); offset += step) {
        if (!connection_.write(body.substr(offset, step))) return;
        connection_.pause(pause);
    }
}

bool ServerExchange::writeRaw(std::string_view bytes) { return connection_.write(bytes); }

// Sends nothing and holds the connection until the client closes it, the server stops or `limit`
// passes.
void ServerExchange::stall(std::chrono::milliseconds limit) { connection_.waitForClose(limit); }

void ServerExchange::pause(std::chrono::milliseconds duration) { connection_.pause(duration); }

LoopbackServer::LoopbackServer(Scheme scheme, ServerHandler handler, Address family) : handler_(std::move(handler)) {
    // A client that hangs up mid-response must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (scheme == Scheme::https) {
        const auto& certificates = TestCertificates::shared();
        // Any failure to set up TLS throws before a socket is opened.
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (!context || SSL_CTX_use_certificate_file(context, certificates.certificateFile().c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, certificates.keyFile().c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("loopback server: TLS set-up failed");
        tlsContext_ = context;
    }
    const bool ipv6 = family == Address::ipv6;
    listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("loopback server: socket failed");
    // The zeroed address leaves port 0, so bind picks a free port; getsockname then reads the
    // chosen port back.
    sockaddr_storage address{};
    socklen_t length;
    if (ipv6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback server: bind failed");
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                       : reinterpret_cast<sockaddr_in&>(address).sin_port);
    // The thread starts last, so `acceptLoop` sees the listener and the TLS context already set.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    // Every loop checks this flag within one slice. The acceptor is joined first so that
    // `workers_` stops growing before the workers are joined.
    stopping_.store(true);
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
    ::close(listener_);
    if (tlsContext_) SSL_CTX_free(static_cast<SSL_CTX*>(tlsContext_));
}

std::vector<ServedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::acceptLoop() {
    while (!stopping_.load()) {
        pollfd descriptor{listener_, POLLIN, 0};
        // The poll timeout lets the loop notice a stop request while no client connects.
        if (::poll(&descriptor, 1, static_cast<int>(slice.count())) <= 0) continue;
        int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        // Counts every accepted socket, including those whose handshake later fails.
        connections_.fetch_add(1);
        // Bounds any blocking step of a TLS handshake with a silent client.
        timeval timeout{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        std::lock_guard lock(mutex_);
        // The lock guards `workers_` against concurrent use. Worker threads are kept until the
        // destructor joins them.
        workers_.emplace_back([this, socket] { serve(socket); });
    }
}

void LoopbackServer::serve(int socket) {
    SSL* tls = nullptr;
    if (tlsContext_) {
        tls = SSL_new(static_cast<SSL_CTX*>(tlsContext_));
        SSL_set_fd(tls, socket);
        // A failed handshake closes the socket without recording a request.
        if (SSL_accept(tls) != 1) {
            ERR_clear_error();
            SSL_free(tls);
            ::close(socket);
            return;
        }
    }
    ServerConnection connection(socket, tls, stopping_);
    auto deadline = Clock::now() + readLimit;
    std::string input;
    char buffer[16384];
    std::size_t headEnd;
    // Stops at the blank line ending the head, at the head limit, or when a read returns 0 or -1.
    while ((headEnd = input.find("\r\n\r\n")) == std::string::npos && input.size() < maximumHeadBytes) {
        long count = connection.readSome(buffer, sizeof buffer, deadline);
        if (count <= 0) break;
        input.append(buffer, static_cast<std::size_t>(count));
    }
    // If no blank line arrived, nothing is recorded and the connection is simply closed.
    if (headEnd != std::string::npos) {
        ServedRequest request;
        std::string_view headText(input.data(), headEnd);
        auto lineEnd = headText.find("\r\n");
        std::string_view requestLine = headText.substr(0, lineEnd);
        auto firstSpace = requestLine.find(' ');
        // "GET /a HTTP/1.1" gives method "GET" and target "/a".
        auto secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = std::string(requestLine.substr(0, firstSpace));
        request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
        // Lines without a colon are skipped. Names keep their case as sent; values lose
        // surrounding spaces and tabs.
        std::size_t position = lineEnd == std::string_view::npos ? headText.size() : lineEnd + 2;
        while (position < headText.size()) {
            auto end = headText.find("\r\n", position);
            if (end == std::string_view::npos) end = headText.size();
            std::string_view line = headText.substr(position, end - position);
            auto colon = line.find(':');
            if (colon != std::string_view::npos)
                request.fields.emplace_back(std::string(line.substr(0, colon)),
                                            std::string(trimmed(line.substr(colon + 1))));
            position = end + 2;
        }
        std::size_t bodyLength = 0;
        if (auto length = request.field("Content-Length")) bodyLength = std::stoul(*length);
        if (bodyLength <= maximumBodyBytes) {
            // Bytes already buffered after the blank line become the start of the body, even
            // beyond Content-Length. More are read only while the body is shorter than
            // Content-Length and the deadline, a close or a failure has not ended reading.
            request.body = input.substr(headEnd + 4);
            while (request.body.size() < bodyLength) {
                long count = connection.readSome(buffer, sizeof buffer, deadline);
                if (count <= 0) break;
                request.body.append(buffer, static_cast<std::size_t>(count));
            }
            {
                std::lock_guard lock(mutex_);
                // The request is recorded before the handler runs, so `requests()` includes it
                // even if the handler throws. The body may be short if reading ended early.
                requests_.push_back(request);
            }
            ServerExchange exchange(connection, std::move(request));
            try {
                handler_(exchange);
            } catch (...) {
                // A failing handler ends only its own connection.
            }
        }
    }
    // The TLS session is shut down before the socket, so the client can receive close_notify.
    if (tls) {
        SSL_shutdown(tls);
        SSL_free(tls);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

}  // namespace karvel::testing
