#pragma once

#include <string>
#include <string_view>

#include "packaging/TrustedSigningKey.h"

namespace karvel {

/// The rules a trusted key must meet, and its fingerprint.
class TrustedSigningKeyPolicy {
public:
    TrustedSigningKeyPolicy() = delete;

    /// 1 to 128 ASCII characters: a letter or digit, then letters, digits, ".", "_" or "-".
    static bool isValidKeyID(std::string_view keyID);
    /// A raw Ed25519 public key is exactly 32 bytes.
    static bool isValidPublicKey(std::string_view publicKey);
    /// Throws TrustedSigningKeyStoreError `invalidKeyID` (tested first) or `invalidPublicKey`.
    static void validate(const TrustedSigningKey& key);
    /// Lower-case hexadecimal SHA-256 of the raw public key; the identifier does not enter it.
    static std::string fingerprint(const TrustedSigningKey& key);
};

}  // namespace karvel
