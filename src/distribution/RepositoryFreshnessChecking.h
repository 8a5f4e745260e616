#pragma once

#include <string>

namespace karvel {

/// How the repository client has an accepted index judged for freshness and
/// remembered. Points in time are seconds since 2001-01-01T00:00:00Z.
class RepositoryFreshnessChecking {
public:
    virtual ~RepositoryFreshnessChecking() = default;

    /// Throws `RepositoryFreshnessError` when the index is older than, or
    /// contradicts, the one remembered, or is dated too far after `observedAt`.
    virtual void validateAndRecord(const std::string& repositoryID, double generatedAt,
                                   const std::string& indexDigest, double observedAt) = 0;
};

}  // namespace karvel
