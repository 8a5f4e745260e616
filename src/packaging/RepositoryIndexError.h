/*
 * Describes the first rule a repository index broke as one value: a Kind plus whichever payload
 * that case needs. The constructor is private, so errors come from the static factories. Each
 * factory fills only its own payload field and leaves the rest at their defaults. Because of that,
 * operator== can compare every field and still treat two errors with the same case and payload as
 * equal. RepositoryIndexValidator throws these errors, and description() in the .cpp renders them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "contract/ManifestValidationError.h"
#include "contract/SemanticVersion.h"
#include "contract/SourceImplementation.h"
#include "platform/Error.h"

namespace karvel {

/// The first rule a repository index broke, naming the offending value.
class RepositoryIndexError : public Error {
public:
    enum class Kind {
        unsupportedSchema,
        tooManyEntries,
        duplicateSourceVersion,
        invalidSourceID,
        insecurePackageURL,
        invalidPackageDomain,
        invalidIntegrityHash,
        missingSigningKeyID,
        invalidSigningPublicKey,
        conflictingSigningPublicKey,
        missingSummary,
        unexpectedSummary,
        unsupportedExternalImplementation,
        invalidSummary,
    };

    // Holds the rejected schema number as given; for example, the validator passes 3 when it sees
    // schema 3.
    static RepositoryIndexError unsupportedSchema(std::int64_t schemaVersion) {
        RepositoryIndexError error(Kind::unsupportedSchema, {});
        error.number_ = schemaVersion;
        return error;
    }
    // Carries the configured maximum, not the entry count that exceeded it.
    static RepositoryIndexError tooManyEntries(std::int64_t maximum) {
        RepositoryIndexError error(Kind::tooManyEntries, {});
        error.number_ = maximum;
        return error;
    }
    // The source id goes into text_ and the version into version_; description() shows both.
    static RepositoryIndexError duplicateSourceVersion(std::string sourceID, SemanticVersion version) {
        RepositoryIndexError error(Kind::duplicateSourceVersion, std::move(sourceID));
        error.version_ = version;
        return error;
    }
    /// The cases that carry one text: a source id, a URL's text or a key id.
    static RepositoryIndexError withText(Kind kind, std::string text) {
        return RepositoryIndexError(kind, std::move(text));
    }
    static RepositoryIndexError unsupportedExternalImplementation(std::string sourceID,
                                                                  SourceImplementation implementation) {
        RepositoryIndexError error(Kind::unsupportedExternalImplementation, std::move(sourceID));
        error.implementation_ = implementation;
        return error;
    }
    // cause_ keeps the manifest rule that failed, so callers can inspect it through cause() as
    // well as in the text.
    static RepositoryIndexError invalidSummary(std::string sourceID, ManifestValidationError cause) {
        RepositoryIndexError error(Kind::invalidSummary, std::move(sourceID));
        error.cause_ = std::move(cause);
        return error;
    }

    Kind kind() const noexcept { return kind_; }
    /// The source id, URL text or key id the case carries.
    const std::string& text() const noexcept { return text_; }
    std::int64_t number() const noexcept { return number_; }
    const SemanticVersion& version() const noexcept { return version_; }
    SourceImplementation implementation() const noexcept { return implementation_; }
    const std::optional<ManifestValidationError>& cause() const noexcept { return cause_; }

    std::string description() const override;
    bool operator==(const RepositoryIndexError& other) const {
        return kind_ == other.kind_ && text_ == other.text_ && number_ == other.number_ &&
               version_ == other.version_ && implementation_ == other.implementation_ &&
               cause_ == other.cause_;
    }

private:
    // Leaves number_, version_, implementation_ and cause_ at the defaults below; factories
    // overwrite only what their case uses.
    RepositoryIndexError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
    // These defaults are what a case that does not use a field holds. They take part in
    // operator==, so they must stay fixed for errors of one case to compare equal.
    std::int64_t number_ = 0;
    SemanticVersion version_{0, 0, 0};
    SourceImplementation implementation_ = SourceImplementation::native;
    std::optional<ManifestValidationError> cause_;
};

}  // namespace karvel
