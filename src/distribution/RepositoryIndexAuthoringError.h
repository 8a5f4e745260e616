/*
 * Defines the error value thrown while listing a package in a new or existing index. It is built
 * only through named factories. Only sourceVersionAlreadyPublished fills in a source identifier
 * and a version; every other kind keeps an empty string and version 0.0.0.
 */
#pragma once

#include <string>

#include "contract/SemanticVersion.h"
#include "platform/Error.h"

namespace karvel {

/// Why a package could not be listed in a new or an existing signed index.
class RepositoryIndexAuthoringError : public Error {
public:
    // The URL, key and verification kinds come from building a listing. The existing-index, schema
    // and date kinds come only from updating an index, as does the duplicate kind.
    enum class Kind {
        sourceVersionAlreadyPublished,
        invalidPackageURL,
        invalidIconURL,
        invalidPublisherKey,
        packageVerificationFailed,
        invalidExistingIndex,
        existingIndexRequiresSchema2,
        generatedAtMustIncrease,
    };

    /// The new listing's source identifier and version.
    static RepositoryIndexAuthoringError sourceVersionAlreadyPublished(std::string sourceID,
                                                                       SemanticVersion version) {
        return RepositoryIndexAuthoringError(Kind::sourceVersionAlreadyPublished, std::move(sourceID), version);
    }
    static RepositoryIndexAuthoringError invalidPackageURL() { return RepositoryIndexAuthoringError(Kind::invalidPackageURL); }
    static RepositoryIndexAuthoringError invalidIconURL() { return RepositoryIndexAuthoringError(Kind::invalidIconURL); }
    static RepositoryIndexAuthoringError invalidPublisherKey() {
        return RepositoryIndexAuthoringError(Kind::invalidPublisherKey);
    }
    static RepositoryIndexAuthoringError packageVerificationFailed() {
        return RepositoryIndexAuthoringError(Kind::packageVerificationFailed);
    }
    static RepositoryIndexAuthoringError invalidExistingIndex() {
        return RepositoryIndexAuthoringError(Kind::invalidExistingIndex);
    }
    static RepositoryIndexAuthoringError existingIndexRequiresSchema2() {
        return RepositoryIndexAuthoringError(Kind::existingIndexRequiresSchema2);
    }
    static RepositoryIndexAuthoringError generatedAtMustIncrease() {
        return RepositoryIndexAuthoringError(Kind::generatedAtMustIncrease);
    }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;

    // Compares every field, so two duplicate errors are equal only when both the identifier and
    // the version match. Other kinds are equal whenever their kinds match.
    bool operator==(const RepositoryIndexAuthoringError& other) const {
        return kind_ == other.kind_ && sourceID_ == other.sourceID_ && version_ == other.version_;
    }

private:
    // Private, so that every instance comes from a factory. Its defaults are what the data-free
    // kinds keep.
    explicit RepositoryIndexAuthoringError(Kind kind, std::string sourceID = {},
                                           SemanticVersion version = {0, 0, 0})
        : kind_(kind), sourceID_(std::move(sourceID)), version_(version) {}

    Kind kind_;
    std::string sourceID_;
    SemanticVersion version_;
};

}  // namespace karvel
