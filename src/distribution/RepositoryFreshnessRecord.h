#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The newest index accepted for one repository. Points in time are seconds
/// since 2001-01-01T00:00:00Z, kept and written as exact doubles.
struct RepositoryFreshnessRecord {
    std::string repositoryID;
    double latestGeneratedAt = 0;
    /// The SHA-256 of the index bytes, 64 lower-case hexadecimal digits.
    std::string indexDigest;
    double observedAt = 0;

    bool operator==(const RepositoryFreshnessRecord&) const = default;

    static RepositoryFreshnessRecord fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
