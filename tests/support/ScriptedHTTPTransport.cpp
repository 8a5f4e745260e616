/*
 * Queues response steps and hands them out in first-in, first-out order, one per send call,
 * recording the arguments of every call. A single mutex guards both the queue and the record.
 * Steps themselves run outside the lock.
 */
#include "support/ScriptedHTTPTransport.h"

#include <stdexcept>

namespace karvel::testing {

ScriptedHTTPTransport& ScriptedHTTPTransport::respond(std::int64_t status, std::vector<HTTPHeaderField> fields,
                                                      Bytes body, std::optional<std::string> finalURL) {
    // Captures status, fields, body and finalURL by value, so the step stays valid after respond
    // returns. finalURL is parsed only when the step runs, so a bad one throws at send time, not
    // at respond time.
    return then([=](const URLRequest& request, const CancellationToken&) {
        URL address = request.url;
        if (finalURL) {
            auto parsed = URL::parse(*finalURL);
            if (!parsed) throw std::logic_error("scripted transport: bad final URL " + *finalURL);
            address = *parsed;
        }
        return TransportResponse{body, HTTPURLResponse(status, address, fields)};
    });
}

ScriptedHTTPTransport& ScriptedHTTPTransport::then(Step step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
    return *this;
}

TransportResponse ScriptedHTTPTransport::send(const URLRequest& request, RedirectPolicy redirectPolicy,
                                              const std::set<std::string>& allowedDomains,
                                              std::int64_t maximumResponseBytes, const CancellationToken& cancellation) {
    Step step;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the empty check, so a call that throws for lack of a step still shows up
        // in calls().
        calls_.push_back({request, redirectPolicy, allowedDomains, maximumResponseBytes});
        if (steps_.empty()) throw std::logic_error("scripted transport: no step left for " + request.url.text());
        step = std::move(steps_.front());
        steps_.pop_front();
    }
    // Runs after the lock is released, so a slow step does not block other senders or calls(), and
    // a step that calls back into this transport cannot deadlock on the non-recursive mutex.
    return step(request, cancellation);
}

std::vector<ScriptedHTTPTransport::Call> ScriptedHTTPTransport::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace karvel::testing
