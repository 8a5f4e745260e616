#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "composition/RepositoryPublisherClaim.h"
#include "packaging/TrustedSigningKey.h"
#include "platform/FileSystem.h"
#include "platform/PersistedStore.h"

namespace karvel {

/// Remembers which repository vouched for which publisher keys, as claims of
/// key identifier and fingerprint. Kept in memory and, given a location, in one
/// compact JSON file. Every operation loads the file first, then checks its
/// arguments; callers are served one at a time. A read failure of the file
/// passes on as the platform's `FileError`; every other failure is a
/// `RepositoryPublisherTrustRegistryError`.
class RepositoryPublisherTrustRegistry {
public:
    /// Reads nothing. Throws `std::invalid_argument` for a limit below 1.
    /// `fileSystem` must outlive the registry.
    RepositoryPublisherTrustRegistry(std::optional<std::string> storagePath, std::int64_t maximumPersistedBytes,
                                     FileSystem& fileSystem = systemFileSystem());

    /// Claims every key for the repository, all or nothing. An empty list still
    /// writes and leaves the repository present without claims.
    void addClaims(const std::string& repositoryID, const std::vector<TrustedSigningKey>& keys);
    /// Sorted by key identifier in byte order; empty for an unknown repository.
    std::vector<RepositoryPublisherClaim> claims(const std::string& repositoryID);
    /// The repositories holding exactly this claim.
    std::set<std::string> repositoriesVouching(const RepositoryPublisherClaim& claim);
    /// Writes nothing when the repository has no entry.
    void removeClaims(const std::string& repositoryID);

    using Claims = std::map<std::string, RepositoryPublisherClaim>;
    using ClaimsByRepository = std::map<std::string, Claims>;

private:
    std::mutex mutex_;
    PersistedStore<ClaimsByRepository> store_;
};

}  // namespace karvel
