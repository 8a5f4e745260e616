#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/HTTPMethod.h"
#include "networking/HTTPTransport.h"
#include "support/ScriptedHTTPTransport.h"

namespace karvel::testing {

/// An `HTTPTransport` that answers by route, a method and a URL's exact text
/// (query included, as the gate built it), and records every request it is
/// given. A route answers with its scripted answers in order, the last one
/// repeating. Honours the byte limit like the real transport (a body above it is
/// refused with `responseTooLarge`). An unscripted request fails the running
/// test and throws a `std::logic_error`.
class FakeHTTPTransport final : public HTTPTransport {
public:
    using Call = ScriptedHTTPTransport::Call;

    struct Answer {
        std::int64_t status = 200;
        Bytes body{};
        std::vector<HTTPHeaderField> headerFields{};
        /// The address the response comes from; the request's own when absent.
        std::optional<std::string> finalURL{};
        /// Thrown instead of answering.
        std::exception_ptr failure{};
    };

    /// Adds an answer to the route `method url`.
    FakeHTTPTransport& respond(HTTPMethod method, std::string url, Answer answer);
    /// A GET answered with `status` and `body`.
    FakeHTTPTransport& respond(std::string url, std::int64_t status, Bytes body = {},
                               std::vector<HTTPHeaderField> headerFields = {});
    /// A GET answered 200 with `body`.
    FakeHTTPTransport& respond(std::string url, Bytes body) { return respond(std::move(url), 200, std::move(body)); }
    /// A GET that throws a copy of `error` (a `URLError`, a `SourceError`).
    template <class E>
    FakeHTTPTransport& fail(std::string url, E error, HTTPMethod method = HTTPMethod::get) {
        Answer answer;
        answer.failure = std::make_exception_ptr(std::move(error));
        return respond(method, std::move(url), std::move(answer));
    }

    TransportResponse send(const URLRequest& request, RedirectPolicy redirectPolicy,
                           const std::set<std::string>& allowedDomains, std::int64_t maximumResponseBytes,
                           const CancellationToken& cancellation) override;

    /// Every request, answered or not, in the order sent.
    std::vector<Call> calls() const;
    /// "GET https://…" for each request, in the order sent.
    std::vector<std::string> requestLines() const;
    /// The routes that were requested without an answer.
    std::vector<std::string> unscripted() const;

    /// "GET https://…": how a route and a request line are written.
    static std::string routeKey(HTTPMethod method, std::string_view url);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Answer>> routes_;
    std::vector<Call> calls_;
    std::vector<std::string> unscripted_;
};

}  // namespace karvel::testing
