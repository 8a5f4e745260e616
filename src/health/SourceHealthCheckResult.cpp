/*
 * Converts one check result to and from a JSON object with the keys check, outcome and
 * durationMilliseconds. The check is written as its raw text, and the outcome goes through
 * SourceHealthOutcome's own coding.
 */
#include "health/SourceHealthCheckResult.h"

#include "platform/JSONDecoding.h"

namespace karvel {

SourceHealthCheckResult SourceHealthCheckResult::fromJSON(const JSONField& field) {
    const auto check = field["check"].enumeration<SourceHealthCheck>(sourceHealthCheckFromRaw);
    auto outcome = SourceHealthOutcome::fromJSON(field["outcome"]);
    const auto duration = field["durationMilliseconds"].integer();
    return {check, std::move(outcome), duration};
}

JSONValue SourceHealthCheckResult::toJSON() const {
    return JSONValue::object({{"check", rawValue(check)},
                              {"outcome", outcome.toJSON()},
                              {"durationMilliseconds", durationMilliseconds}});
}

}  // namespace karvel
