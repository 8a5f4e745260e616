/*
 * Holds a fixed set of limits as plain values: byte sizes and counts as 64-bit integers, timeouts
 * and the rate window as doubles, and a set of header names. Each accessor returns its field
 * unchanged, and the gate reads them for every request it checks. Defaulted equality compares
 * every field, including the header set.
 */
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace karvel {

/// The limits every source request is checked against.
class NetworkPolicy {
public:
    /// `minimumTimeout` must not exceed `maximumTimeout`: only constants build a
    /// policy, so a violation is a programming error (asserted).
    /// `allowedHeaderNames` must be lower case: lower-cased names are looked up in it.
    NetworkPolicy(std::int64_t maximumRequestBodyBytes, std::int64_t maximumResponseBytes,
                  std::int64_t maximumURLBytes, std::int64_t maximumQueryItemCount,
                  std::int64_t maximumQueryItemNameBytes, std::int64_t maximumQueryItemValueBytes,
                  double minimumTimeout, double maximumTimeout, std::int64_t requestsPerWindow,
                  std::int64_t imageRequestsPerWindow, double rateLimitWindow,
                  std::set<std::string> allowedHeaderNames);

    // The gate refuses a body larger than this, so a body of exactly this many bytes still passes.
    std::int64_t maximumRequestBodyBytes() const noexcept { return maximumRequestBodyBytes_; }
    std::int64_t maximumResponseBytes() const noexcept { return maximumResponseBytes_; }
    std::int64_t maximumURLBytes() const noexcept { return maximumURLBytes_; }
    std::int64_t maximumQueryItemCount() const noexcept { return maximumQueryItemCount_; }
    std::int64_t maximumQueryItemNameBytes() const noexcept { return maximumQueryItemNameBytes_; }
    std::int64_t maximumQueryItemValueBytes() const noexcept { return maximumQueryItemValueBytes_; }
    double minimumTimeout() const noexcept { return minimumTimeout_; }
    double maximumTimeout() const noexcept { return maximumTimeout_; }
    // The gate passes this count to the rate limiter for every request kind but image, and
    // imageRequestsPerWindow for image requests.
    std::int64_t requestsPerWindow() const noexcept { return requestsPerWindow_; }
    std::int64_t imageRequestsPerWindow() const noexcept { return imageRequestsPerWindow_; }
    double rateLimitWindow() const noexcept { return rateLimitWindow_; }
    // Looked up with the lower-cased header name, so a mixed-case entry here never matches and
    // that header is always refused.
    const std::set<std::string>& allowedHeaderNames() const noexcept { return allowedHeaderNames_; }

    bool operator==(const NetworkPolicy&) const = default;

private:
    std::int64_t maximumRequestBodyBytes_;
    std::int64_t maximumResponseBytes_;
    std::int64_t maximumURLBytes_;
    std::int64_t maximumQueryItemCount_;
    std::int64_t maximumQueryItemNameBytes_;
    std::int64_t maximumQueryItemValueBytes_;
    double minimumTimeout_;
    double maximumTimeout_;
    std::int64_t requestsPerWindow_;
    std::int64_t imageRequestsPerWindow_;
    double rateLimitWindow_;
    std::set<std::string> allowedHeaderNames_;
};

}  // namespace karvel
