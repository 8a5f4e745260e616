/*
 * Describes a registry failure as a kind plus a payload that only some kinds fill. Only
 * claimConflict sets keyID_, and only dataTooLarge sets actual_ and maximum_; every other kind
 * leaves them empty or zero. Values come only from the static factories, because the constructor
 * is private. Equality compares the kind and every payload field.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the publisher trust registry refused a change or could not use its file.
class RepositoryPublisherTrustRegistryError : public Error {
public:
    enum class Kind { claimConflict, dataTooLarge, invalidRepositoryID, invalidClaim, fileNotRegular, invalidData, writeFailed };

    static RepositoryPublisherTrustRegistryError claimConflict(std::string keyID) {
        RepositoryPublisherTrustRegistryError error(Kind::claimConflict);
        error.keyID_ = std::move(keyID);
        return error;
    }
    static RepositoryPublisherTrustRegistryError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        RepositoryPublisherTrustRegistryError error(Kind::dataTooLarge);
        error.actual_ = actual;
        error.maximum_ = maximum;
        return error;
    }
    static RepositoryPublisherTrustRegistryError invalidRepositoryID() {
        return RepositoryPublisherTrustRegistryError(Kind::invalidRepositoryID);
    }
    static RepositoryPublisherTrustRegistryError invalidClaim() {
        return RepositoryPublisherTrustRegistryError(Kind::invalidClaim);
    }
    static RepositoryPublisherTrustRegistryError fileNotRegular() {
        return RepositoryPublisherTrustRegistryError(Kind::fileNotRegular);
    }
    static RepositoryPublisherTrustRegistryError invalidData() {
        return RepositoryPublisherTrustRegistryError(Kind::invalidData);
    }
    static RepositoryPublisherTrustRegistryError writeFailed() {
        return RepositoryPublisherTrustRegistryError(Kind::writeFailed);
    }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    // Two claimConflict errors are equal only when their key identifiers match; two dataTooLarge
    // errors are equal only when both counts match.
    bool operator==(const RepositoryPublisherTrustRegistryError& other) const {
        return kind_ == other.kind_ && keyID_ == other.keyID_ && actual_ == other.actual_ &&
               maximum_ == other.maximum_;
    }

private:
    // Being private, this constructor forces callers through the factories, so a kind is never
    // paired with another kind's payload.
    explicit RepositoryPublisherTrustRegistryError(Kind kind) : kind_(kind) {}

    Kind kind_;
    // Empty unless the kind is claimConflict.
    std::string keyID_;
    // Both counts stay 0 unless the kind is dataTooLarge, so equality between other kinds never
    // depends on them.
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
};

}  // namespace karvel
