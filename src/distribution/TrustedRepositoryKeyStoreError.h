/*
 * Carries one of four failure kinds, together with the only data that kind needs: a key identifier
 * for a conflict, or a keychain status for a persistence failure. Values come only from the static
 * factories, which leave the unused fields as empty text or zero. Because of that, equality can
 * compare all three fields without looking at the kind.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a trusted repository key could not be served, stored or removed.
class TrustedRepositoryKeyStoreError : public Error {
public:
    enum class Kind { keyIDConflict, persistenceFailure, invalidKeyID, invalidPublicKey };

    static TrustedRepositoryKeyStoreError keyIDConflict(std::string keyID) {
        return TrustedRepositoryKeyStoreError(Kind::keyIDConflict, std::move(keyID), 0);
    }
    /// `status` is the raw keychain status code; 0 for a look-up that yielded no bytes.
    static TrustedRepositoryKeyStoreError persistenceFailure(std::int32_t status) {
        return TrustedRepositoryKeyStoreError(Kind::persistenceFailure, {}, status);
    }
    static TrustedRepositoryKeyStoreError invalidKeyID() {
        return TrustedRepositoryKeyStoreError(Kind::invalidKeyID, {}, 0);
    }
    static TrustedRepositoryKeyStoreError invalidPublicKey() {
        return TrustedRepositoryKeyStoreError(Kind::invalidPublicKey, {}, 0);
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& keyID() const noexcept { return keyID_; }
    std::int32_t status() const noexcept { return status_; }

    std::string description() const override;
    // All three fields are compared, so two persistenceFailure errors with different status codes
    // are unequal, and so are two conflicts that name different identifiers.
    bool operator==(const TrustedRepositoryKeyStoreError& other) const {
        return kind_ == other.kind_ && keyID_ == other.keyID_ && status_ == other.status_;
    }

private:
    // Private, so the factories are the only way to build a value and the field pairing per kind
    // holds.
    TrustedRepositoryKeyStoreError(Kind kind, std::string keyID, std::int32_t status)
        : kind_(kind), keyID_(std::move(keyID)), status_(status) {}

    Kind kind_;
    std::string keyID_;
    std::int32_t status_;
};

}  // namespace karvel
