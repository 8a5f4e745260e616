#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "distribution/TrustedRepositoryRecord.h"
#include "platform/FileSystem.h"
#include "platform/PersistedStore.h"

namespace karvel {

/// The repositories the user has enrolled, one record per repository
/// identifier, kept in memory or in a file. Callers are served one at a time.
///
/// The file is read once, on the first call of any operation; a failed read is
/// tried again on the next call. It is compact JSON with sorted keys ("/"
/// written "\/"): {"records":[…],"schemaVersion":1}, records sorted by id. A
/// file that is not a regular file, is over the limit, has another schema, or
/// holds an invalid record or one identifier twice is refused whole. Every
/// change rewrites the whole file atomically, and memory changes only after
/// the write succeeded.
class TrustedRepositoryRegistry {
public:
    /// Without `storagePath` the registry lives in memory only and never touches
    /// the file system. `maximumPersistedBytes` must be greater than zero.
    TrustedRepositoryRegistry(std::optional<std::string> storagePath, std::int64_t maximumPersistedBytes,
                              FileSystem& fileSystem = systemFileSystem());

    /// Sorted by id.
    std::vector<TrustedRepositoryRecord> allRecords();
    std::optional<TrustedRepositoryRecord> record(const std::string& id);
    /// Validates and stores a record. A record equal to the stored one is
    /// accepted without a write; a different one under its id is a
    /// `repositoryConflict`.
    void add(const TrustedRepositoryRecord& record);
    /// Removes and returns the record, or returns nullopt without writing.
    std::optional<TrustedRepositoryRecord> remove(const std::string& id);
    /// The records whose key identifier is exactly `keyID`, sorted by id.
    std::vector<TrustedRepositoryRecord> records(const std::string& usingKeyID);

    /// Throws `invalidRecord` unless the operator name follows its rules, the
    /// domains are strictly ascending, the fingerprint is 64 lower-case
    /// hexadecimal digits and the record's configuration is valid.
    static void validate(const TrustedRepositoryRecord& record);

private:
    using Records = std::map<std::string, TrustedRepositoryRecord>;

    void loadIfNeeded();
    /// Writes `records` as the file's new content; memory is the caller's business.
    void persist(const Records& records);

    std::mutex mutex_;
    Records records_;
    bool hasLoaded_ = false;
    PersistedStoreFile file_;
    FileSystem* fileSystem_;
};

}  // namespace karvel
