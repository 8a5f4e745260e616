/*
 * Implements the scripted fake transport. `respond` appends answers to a per-route queue keyed by
 * `routeKey`. `send` records the call, takes the queue's front answer, and then applies its
 * scripted failure, the byte limit and the final URL. One mutex guards the routes, the recorded
 * calls and the unscripted keys. `send` copies its answer out under the lock and builds the
 * response after releasing it.
 */
#include "support/FakeHTTPTransport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "contract/SourceError.h"

namespace karvel::testing {

// The method's raw value, one space, then the URL text unchanged. Routes must therefore match
// query order and encoding exactly.
std::string FakeHTTPTransport::routeKey(HTTPMethod method, std::string_view url) {
    std::string key(rawValue(method));
    key += ' ';
    key += url;
    return key;
}

FakeHTTPTransport& FakeHTTPTransport::respond(HTTPMethod method, std::string url, Answer answer) {
    std::lock_guard lock(mutex_);
    routes_[routeKey(method, url)].push_back(std::move(answer));
    return *this;
}

FakeHTTPTransport& FakeHTTPTransport::respond(std::string url, std::int64_t status, Bytes body,
                                              std::vector<HTTPHeaderField> headerFields) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headerFields = std::move(headerFields);
    return respond(HTTPMethod::get, std::move(url), std::move(answer));
}

TransportResponse FakeHTTPTransport::send(const URLRequest& request, RedirectPolicy redirectPolicy,
                                          const std::set<std::string>& allowedDomains,
                                          std::int64_t maximumResponseBytes, const CancellationToken&) {
    const std::string key = routeKey(request.method, request.url.text());
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        // The call is recorded before the lookup, so unscripted requests also show up in `calls()`
        // and `requestLines()`.
        calls_.push_back({request, redirectPolicy, allowedDomains, maximumResponseBytes});
        auto route = routes_.find(key);
        if (route == routes_.end() || route->second.empty()) {
            unscripted_.push_back(key);
            ADD_FAILURE() << "fake transport: unscripted request " << key;
            // ADD_FAILURE marks the test failed even when the code under test catches the
            // exception.
            throw std::logic_error("fake transport: unscripted request " + key);
        }
        answer = route->second.front();
        // The last answer is never removed. With a queue [A, B], the first send returns A and pops
        // it, and every later send returns B.
        if (route->second.size() > 1) route->second.pop_front();
    }
    // A scripted failure is thrown before the size check, whatever the answer's body.
    if (answer.failure) std::rethrow_exception(answer.failure);
    const auto size = static_cast<std::int64_t>(answer.body.size());
    // A body exactly at the limit passes; one byte over throws responseTooLarge.
    if (size > maximumResponseBytes)
        throw SourceError::policyViolation(PolicyViolation::responseTooLarge(size, maximumResponseBytes));
    URL address = request.url;
    if (answer.finalURL) {
        auto parsed = URL::parse(*answer.finalURL);
        // A final URL that does not parse is an error in the test script, so it throws logic_error
        // rather than a SourceError.
        if (!parsed) throw std::logic_error("fake transport: bad final URL " + *answer.finalURL);
        address = std::move(*parsed);
    }
    return TransportResponse{std::move(answer.body), HTTPURLResponse(answer.status, std::move(address),
                                                                     std::move(answer.headerFields))};
}

std::vector<FakeHTTPTransport::Call> FakeHTTPTransport::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> FakeHTTPTransport::requestLines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    lines.reserve(calls_.size());
    for (const auto& call : calls_) lines.push_back(routeKey(call.request.method, call.request.url.text()));
    return lines;
}

std::vector<std::string> FakeHTTPTransport::unscripted() const {
    std::lock_guard lock(mutex_);
    return unscripted_;
}

}  // namespace karvel::testing
