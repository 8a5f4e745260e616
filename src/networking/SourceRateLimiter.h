#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contract/RequestKind.h"
#include "platform/Date.h"

namespace karvel {

/// Caps how many requests each source may start within a sliding window, with
/// separate budgets for data and image requests. Shared by every copy of a gate;
/// calls are serialised, so concurrent requests are admitted strictly up to the limit.
class SourceRateLimiter {
public:
    SourceRateLimiter() = default;
    SourceRateLimiter(const SourceRateLimiter&) = delete;
    SourceRateLimiter& operator=(const SourceRateLimiter&) = delete;

    /// Records one request at `now` in the bucket of the source and kind, or throws
    /// `policyViolation(tooManyRequests)` when `limit` requests already lie within
    /// the last `window` seconds. A refusal changes nothing. The limiter reads no clock.
    void consume(std::string_view sourceID, RequestKind kind, std::int64_t limit, double window, Date now);

private:
    std::mutex mutex_;
    /// Source identifier, NUL, then "data" or "image"; times oldest first.
    std::unordered_map<std::string, std::vector<Date>> requestDates_;
};

}  // namespace karvel
