#pragma once

#include <cstdint>
#include <set>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// How often a request may be sent in all, and after which statuses it is resent.
/// `maximumAttempts` must be at least 1; nothing here checks it.
struct RetryPolicy {
    std::int64_t maximumAttempts = 1;
    std::set<std::int64_t> retryableStatusCodes;

    /// One attempt; 429, 500, 502, 503 and 504 retryable.
    static RetryPolicy standard();

    bool operator==(const RetryPolicy&) const = default;

    static RetryPolicy fromJSON(const JSONField& field);
    /// The status codes are written ascending.
    JSONValue toJSON() const;
};

}  // namespace karvel
