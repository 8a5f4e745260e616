#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "contract/RedirectPolicy.h"
#include "networking/CancellationToken.h"
#include "networking/HTTPTransport.h"
#include "networking/URLRequest.h"
#include "networking/URLSessionTransport.h"

namespace karvel {

/// Runs one request of `URLSessionTransport`, hop by hop: it judges every redirect
/// itself, holds each response to the byte limit while the bytes arrive, keeps
/// every hop off internal addresses unless it goes to the recorded self-hosted
/// host, and ends with exactly one outcome. Made for one request alone.
class BoundedRequestDelegate {
public:
    BoundedRequestDelegate(RedirectPolicy policy, const std::set<std::string>& allowedDomains,
                           std::int64_t maximumResponseBytes, const URLSessionTransport::TestingOptions& testing);
    BoundedRequestDelegate(const BoundedRequestDelegate&) = delete;
    BoundedRequestDelegate& operator=(const BoundedRequestDelegate&) = delete;

    TransportResponse send(const URLRequest& request, const CancellationToken& cancellation);

    /// More redirects than this in one request fail as "too many redirects".
    static constexpr int maximumFollowedRedirects = 10;

    /// The state of one hop and its outcome; defined where libcurl is driven.
    struct Hop;
    struct HopOutcome;

private:

    HopOutcome perform(const URLRequest& request, const CancellationToken& cancellation);
    /// Called when a final response head is complete; false stops the transfer.
    bool headReceived(Hop& hop);
    std::optional<URLRequest> redirectToFollow(const Hop& hop) const;

    static std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* context);
    static std::size_t onBody(char* buffer, std::size_t size, std::size_t count, void* context);

    RedirectPolicy policy_;
    const std::set<std::string>& allowedDomains_;
    std::int64_t maximumResponseBytes_;
    const URLSessionTransport::TestingOptions& testing_;
    /// The lower-cased host of the first request: every redirect is judged against it.
    std::string originHost_;
    int followedRedirects_ = 0;
    /// When the attempt ends whatever arrives: a multiple of the request's timeout.
    std::chrono::steady_clock::time_point attemptDeadline_;
};

}  // namespace karvel
