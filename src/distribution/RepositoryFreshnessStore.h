#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "distribution/RepositoryFreshnessChecking.h"
#include "distribution/RepositoryFreshnessRecord.h"
#include "platform/FileSystem.h"
#include "platform/PersistedStore.h"

namespace karvel {

/// Remembers, per repository, the newest index accepted, and refuses rollbacks,
/// equivocation and indexes dated too far ahead of when they were observed.
/// Kept in memory and, given a location, in one compact JSON file. Callers are
/// served one at a time.
class RepositoryFreshnessStore final : public RepositoryFreshnessChecking {
public:
    static constexpr std::size_t maximumRecords = 128;

    /// Reads nothing. Throws `std::invalid_argument` for `maximumPersistedBytes`
    /// below 1 or a negative or NaN skew. `fileSystem` must outlive the store.
    RepositoryFreshnessStore(std::optional<std::string> storagePath, std::int64_t maximumPersistedBytes,
                             double maximumFutureSkew, FileSystem& fileSystem = systemFileSystem());

    /// Throws `RepositoryFreshnessError`. The same index again (same time, same
    /// digest) changes and writes nothing.
    void validateAndRecord(const std::string& repositoryID, double generatedAt, const std::string& indexDigest,
                           double observedAt) override;

    /// The record kept for the identifier, loading the file first.
    std::optional<RepositoryFreshnessRecord> record(const std::string& repositoryID);

private:
    using Records = std::map<std::string, RepositoryFreshnessRecord>;

    double maximumFutureSkew_;
    std::mutex mutex_;
    PersistedStore<Records> store_;
};

}  // namespace karvel
