#pragma once

#include <string>
#include <string_view>

#include "distribution/TrustedRepositoryKey.h"

namespace karvel {

/// The rules a trusted repository key meets, and its fingerprint.
class TrustedRepositoryKeyPolicy {
public:
    TrustedRepositoryKeyPolicy() = delete;

    /// 1 to 128 ASCII characters: a letter or digit, then letters, digits, ".", "_" or "-".
    static bool isValidKeyID(std::string_view keyID);
    /// A raw Ed25519 public key is exactly 32 bytes.
    static bool isValidPublicKey(std::string_view publicKey);
    /// Throws TrustedRepositoryKeyStoreError `invalidKeyID` (tested first) or `invalidPublicKey`.
    static void validate(const TrustedRepositoryKey& key);
    /// Lower-case hexadecimal SHA-256 of the raw public key, for publishers and
    /// repositories alike; the identifier does not enter it.
    static std::string fingerprint(const TrustedRepositoryKey& key);
};

}  // namespace karvel
