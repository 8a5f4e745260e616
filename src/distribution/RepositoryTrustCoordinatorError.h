/*
 * Defines the error of repository enrollment and revocation. It holds a kind and, for the two
 * conflict kinds only, the repository or key identifier. Instances are built only through named
 * factories.
 */
#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a repository enrollment was refused, or a revocation was not made.
class RepositoryTrustCoordinatorError : public Error {
public:
    // explicitConfirmationRequired is raised by both enroll and revoke when the user has not
    // confirmed.
    enum class Kind {
        repositoryConflict,
        keyConflict,
        invalidOperatorName,
        invalidConfiguration,
        invalidKey,
        explicitConfirmationRequired,
    };

    // Carries the identifier of a repository whose stored record differs from the request, or
    // whose registry add lost to another enrollment.
    static RepositoryTrustCoordinatorError repositoryConflict(std::string repositoryID) {
        return RepositoryTrustCoordinatorError(Kind::repositoryConflict, std::move(repositoryID));
    }
    // Carries the key identifier under which different key material is already trusted.
    static RepositoryTrustCoordinatorError keyConflict(std::string keyID) {
        return RepositoryTrustCoordinatorError(Kind::keyConflict, std::move(keyID));
    }
    static RepositoryTrustCoordinatorError invalidOperatorName() {
        return RepositoryTrustCoordinatorError(Kind::invalidOperatorName);
    }
    static RepositoryTrustCoordinatorError invalidConfiguration() {
        return RepositoryTrustCoordinatorError(Kind::invalidConfiguration);
    }
    static RepositoryTrustCoordinatorError invalidKey() { return RepositoryTrustCoordinatorError(Kind::invalidKey); }
    static RepositoryTrustCoordinatorError explicitConfirmationRequired() {
        return RepositoryTrustCoordinatorError(Kind::explicitConfirmationRequired);
    }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    // The identifier takes part in equality, so conflicts over different repositories or keys are
    // not equal.
    bool operator==(const RepositoryTrustCoordinatorError& other) const {
        return kind_ == other.kind_ && identifier_ == other.identifier_;
    }

private:
    // Private; every kind other than the two conflicts keeps an empty identifier.
    explicit RepositoryTrustCoordinatorError(Kind kind, std::string identifier = {})
        : kind_(kind), identifier_(std::move(identifier)) {}

    Kind kind_;
    /// The repository or key identifier of the two conflicts.
    std::string identifier_;
};

}  // namespace karvel
