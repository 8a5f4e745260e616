#pragma once

#include <string>

#include "platform/Crypto.h"

namespace karvel {

/// A repository's signing key that the user trusts, under its key identifier.
struct TrustedRepositoryKey {
    std::string keyID;
    /// The raw Ed25519 public key; 32 bytes when valid.
    Bytes publicKey;

    TrustedRepositoryKey() = default;
    TrustedRepositoryKey(std::string keyID, Bytes publicKey)
        : keyID(std::move(keyID)), publicKey(std::move(publicKey)) {}

    bool operator==(const TrustedRepositoryKey&) const = default;
};

}  // namespace karvel
