/*
 * Converts a freshness record to and from a JSON object with four keys named after the struct's
 * members. toJSON writes them in alphabetical order.
 */
#include "distribution/RepositoryFreshnessRecord.h"

#include "platform/JSONDecoding.h"

namespace karvel {

RepositoryFreshnessRecord RepositoryFreshnessRecord::fromJSON(const JSONField& field) {
    return {
        .repositoryID = field["repositoryID"].string(),
        .latestGeneratedAt = field["latestGeneratedAt"].number(),
        .indexDigest = field["indexDigest"].string(),
        .observedAt = field["observedAt"].number(),
    };
}

JSONValue RepositoryFreshnessRecord::toJSON() const {
    return JSONValue::object({
        {"indexDigest", indexDigest},
        {"latestGeneratedAt", latestGeneratedAt},
        {"observedAt", observedAt},
        {"repositoryID", repositoryID},
    });
}

}  // namespace karvel
