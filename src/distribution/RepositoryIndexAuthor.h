#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contract/SemanticVersion.h"
#include "distribution/RepositoryPackagePublication.h"
#include "distribution/SignedRepositoryIndexEnvelope.h"
#include "packaging/SourceRepositoryEntry.h"
#include "platform/Date.h"

namespace karvel {

/// Lists one verified package in a new signed index, or adds it to an existing
/// one and signs the result again. Reads and writes no files.
class RepositoryIndexAuthor {
public:
    /// The payload limit of an existing index.
    static constexpr std::int64_t maximumExistingPayloadBytes = 2'097'152;
    /// The most entries an index may hold, before and after the update.
    static constexpr std::int64_t maximumEntries = 5'000;

    /// The versions packages are verified under; named, so the two cannot be
    /// swapped unnoticed.
    struct Versions {
        SemanticVersion supportedAPIVersion;
        SemanticVersion appVersion;
    };

    /// The clock is read only for the generation time of an update that names
    /// none; it must outlive the author.
    explicit RepositoryIndexAuthor(const Versions& versions, const Clock& clock = systemClock())
        : supportedAPIVersion(versions.supportedAPIVersion), appVersion(versions.appVersion), clock_(&clock) {}

    SemanticVersion supportedAPIVersion;
    SemanticVersion appVersion;

    /// A new schema-2 index holding only this package, signed. Dates are
    /// truncated to whole seconds. Throws RepositoryIndexAuthoringError,
    /// RepositoryIndexError or RepositorySignatureError; the repository's
    /// identifiers and key are checked only after the package.
    SignedRepositoryIndexEnvelope signedIndex(const SourcePackage& package, const URL& packageURL,
                                              const Bytes& publisherPublicKey,
                                              const std::string& repositoryID,
                                              const std::string& repositoryKeyID,
                                              std::string_view repositoryPrivateKey, Date generatedAt,
                                              Date publishedAt, const std::optional<URL>& iconURL,
                                              std::optional<bool> recommended) const;

    /// The existing index, verified with the key derived from the private key,
    /// plus the new listing, signed again. Without `generatedAt` the index is
    /// dated now, or one second after the existing index when that is later.
    SignedRepositoryIndexEnvelope updatedSignedIndex(const SignedRepositoryIndexEnvelope& existingEnvelope,
                                                     const RepositoryPackagePublication& publication,
                                                     const std::string& repositoryID,
                                                     const std::string& repositoryKeyID,
                                                     std::string_view repositoryPrivateKey,
                                                     std::optional<Date> generatedAt) const;

private:
    SourceRepositoryEntry listing(const SourcePackage& package, const URL& packageURL,
                                  const Bytes& publisherPublicKey, Date publishedAt,
                                  const std::optional<URL>& iconURL,
                                  std::optional<bool> recommended) const;

    const Clock* clock_;
};

}  // namespace karvel
