#pragma once

#include <cstdint>

#include "health/SourceHealthCheck.h"
#include "health/SourceHealthOutcome.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// One check of a health run: which, how it ended and how long it took.
struct SourceHealthCheckResult {
    SourceHealthCheck check;
    SourceHealthOutcome outcome;
    /// Whole milliseconds; 0 for a skipped check.
    std::int64_t durationMilliseconds = 0;

    bool operator==(const SourceHealthCheckResult& other) const = default;

    static SourceHealthCheckResult fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
