/*
 * Admits or refuses one request per call against a sliding window kept separately for each source
 * and kind. Counting, refusing and recording all happen under one mutex, so two threads can never
 * both take the last slot.
 */
#include "networking/SourceRateLimiter.h"

#include "contract/SourceError.h"

namespace karvel {

void SourceRateLimiter::consume(std::string_view sourceID, RequestKind kind, std::int64_t limit,
                                double window, Date now) {
    // NUL cannot occur in a source identifier, so "a" and "ab" never share a bucket.
    std::string key;
    key.reserve(sourceID.size() + 6);
    key.append(sourceID);
    key.push_back('\0');
    key.append(rawValue(kind));
    // Times at or before the cutoff fall outside the window: with now at 100 and a window of 60, a
    // time of 40 no longer counts but 41 does.
    const double cutoff = now.secondsSince1970 - window;

    std::lock_guard lock(mutex_);
    auto found = requestDates_.find(key);
    std::size_t kept = 0;
    if (found != requestDates_.end()) {
        for (const Date& date : found->second)
            if (date.secondsSince1970 > cutoff) ++kept;
    }
    // A limit of zero or less refuses every request.
    if (limit <= 0 || static_cast<std::int64_t>(kept) >= limit)
        throw SourceError::policyViolation(PolicyViolation::tooManyRequests());

    if (found == requestDates_.end()) {
        requestDates_.emplace(std::move(key), std::vector<Date>{now});
        return;
    }
    auto& dates = found->second;
    // Old times are pruned only when a request is admitted, so a refusal leaves the vector exactly
    // as it was.
    std::erase_if(dates, [cutoff](const Date& date) { return date.secondsSince1970 <= cutoff; });
    dates.push_back(now);
}

}  // namespace karvel
