/*
 * An error value for the trusted-key stores, made only through its four named factories. Each
 * value carries a kind plus the identifier or keychain status that this kind uses; the field it
 * does not use is left empty or zero. Equality compares all three fields, so two conflicts on
 * different identifiers are unequal.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a trusted key could not be served, stored or removed.
class TrustedSigningKeyStoreError : public Error {
public:
    enum class Kind { keyIDConflict, persistenceFailure, invalidKeyID, invalidPublicKey };

    static TrustedSigningKeyStoreError keyIDConflict(std::string keyID) {
        return TrustedSigningKeyStoreError(Kind::keyIDConflict, std::move(keyID), 0);
    }
    /// `status` is the raw keychain status code.
    static TrustedSigningKeyStoreError persistenceFailure(std::int32_t status) {
        // With the identifier always empty, two persistence failures are equal exactly when their
        // status codes match.
        return TrustedSigningKeyStoreError(Kind::persistenceFailure, {}, status);
    }
    static TrustedSigningKeyStoreError invalidKeyID() {
        return TrustedSigningKeyStoreError(Kind::invalidKeyID, {}, 0);
    }
    static TrustedSigningKeyStoreError invalidPublicKey() {
        return TrustedSigningKeyStoreError(Kind::invalidPublicKey, {}, 0);
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& keyID() const noexcept { return keyID_; }
    std::int32_t status() const noexcept { return status_; }

    std::string description() const override;
    bool operator==(const TrustedSigningKeyStoreError& other) const {
        return kind_ == other.kind_ && keyID_ == other.keyID_ && status_ == other.status_;
    }

private:
    // Private, so that no kind can be paired with a field it does not use.
    TrustedSigningKeyStoreError(Kind kind, std::string keyID, std::int32_t status)
        : kind_(kind), keyID_(std::move(keyID)), status_(status) {}

    Kind kind_;
    std::string keyID_;
    std::int32_t status_;
};

}  // namespace karvel
