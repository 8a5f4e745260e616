/*
 * Carries the three ways the catalogue refuses keys or an installation. The constructor is
 * private, so an error is built only through the static factories, and each factory fills just the
 * identifiers its kind needs. Equality compares the kind and both strings.
 */
#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the catalogue refused a repository's vouched keys or an installation.
class SourceCatalogError : public Error {
public:
    enum class Kind { unsignedRepositoryCannotVouchKeys, signingKeyConflict, signingKeyNotVouched };

    static SourceCatalogError unsignedRepositoryCannotVouchKeys(std::string repositoryID) {
        return SourceCatalogError(Kind::unsignedRepositoryCannotVouchKeys, std::move(repositoryID));
    }
    static SourceCatalogError signingKeyConflict(std::string keyID) {
        return SourceCatalogError(Kind::signingKeyConflict, std::move(keyID));
    }
    static SourceCatalogError signingKeyNotVouched(std::string sourceID, std::string keyID) {
        return SourceCatalogError(Kind::signingKeyNotVouched, std::move(sourceID), std::move(keyID));
    }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const SourceCatalogError& other) const {
        return kind_ == other.kind_ && first_ == other.first_ && second_ == other.second_;
    }

private:
    // `second` defaults to empty for the two kinds that carry a single identifier.
    SourceCatalogError(Kind kind, std::string first, std::string second = {})
        : kind_(kind), first_(std::move(first)), second_(std::move(second)) {}

    Kind kind_;
    // The repository or key identifier; or the source and key identifiers.
    std::string first_;
    // Set only for `signingKeyNotVouched`, where it holds the key identifier. It stays empty for
    // the other kinds, so equality of those kinds rests on `first_`.
    std::string second_;
};

}  // namespace karvel
