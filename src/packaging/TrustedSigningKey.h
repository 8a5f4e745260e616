#pragma once

#include <string>

#include "platform/Crypto.h"

namespace karvel {

/// A publisher key the user (or the caller) trusts for one key identifier.
struct TrustedSigningKey {
    std::string keyID;
    /// The raw Ed25519 public key; 32 bytes when valid.
    Bytes publicKey;

    TrustedSigningKey() = default;
    TrustedSigningKey(std::string keyID, Bytes publicKey)
        : keyID(std::move(keyID)), publicKey(std::move(publicKey)) {}

    bool operator==(const TrustedSigningKey&) const = default;
};

}  // namespace karvel
