#pragma once

#include <cstdint>

#include "packaging/RepositoryIndexError.h"
#include "packaging/SourceRepositoryIndex.h"

namespace karvel {

/// Decides whether a decoded repository index may be used: schema, entry count
/// and every entry's identity, package URL, hash, key and summary.
class RepositoryIndexValidator {
public:
    /// `maximumEntries` must be at least 1; callers pass fixed constants.
    explicit RepositoryIndexValidator(std::int64_t maximumEntries);

    std::int64_t maximumEntries() const noexcept { return maximumEntries_; }

    /// Throws the RepositoryIndexError of the first broken rule, in a fixed order.
    void validate(const SourceRepositoryIndex& index) const;

private:
    void validateSummary(const SourceRepositorySummary& summary,
                         const SourceRepositoryEntry& entry) const;

    std::int64_t maximumEntries_;
};

}  // namespace karvel
