/*
 * Provides the standard retry policy and codes a policy as JSON holding an attempt count and a
 * list of retryable status codes.
 */
#include "contract/RetryPolicy.h"

#include "platform/JSONDecoding.h"

namespace karvel {

// One attempt in all means no resend, even after a listed status.
RetryPolicy RetryPolicy::standard() { return {1, {429, 500, 502, 503, 504}}; }

RetryPolicy RetryPolicy::fromJSON(const JSONField& field) {
    RetryPolicy policy;
    policy.maximumAttempts = field["maximumAttempts"].integer();
    auto codes = field["retryableStatusCodes"];
    const auto count = codes.size();
    // The codes go into a set, so duplicates collapse and input order is lost: [503, 429, 503]
    // reads as {429, 503}.
    for (std::size_t i = 0; i < count; ++i) policy.retryableStatusCodes.insert(codes.at(i).integer());
    return policy;
}

JSONValue RetryPolicy::toJSON() const {
    JSONValue::Array codes;
    codes.reserve(retryableStatusCodes.size());
    for (auto code : retryableStatusCodes) codes.emplace_back(code);
    return JSONValue::object({{"maximumAttempts", maximumAttempts},
                              {"retryableStatusCodes", JSONValue(std::move(codes))}});
}

}  // namespace karvel
