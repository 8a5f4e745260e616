/*
 * Implements the key rules as plain checks over text. `validate` runs the identifier check before
 * the key check, so a key failing both reports `invalidKeyID`. `fingerprint` hashes only the
 * public-key bytes.
 */
#include "packaging/TrustedSigningKeyPolicy.h"

#include "packaging/TrustedSigningKeyStoreError.h"
#include "platform/Crypto.h"

namespace karvel {

namespace {

// Compares ASCII ranges directly, so the result depends neither on the C locale nor on whether
// `char` is signed.
bool isASCIIAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool TrustedSigningKeyPolicy::isValidKeyID(std::string_view keyID) {
    // Example: "a.b-1" passes, ".ab" fails on its first character, and 129 characters fail before
    // any character is examined.
    if (keyID.empty() || keyID.size() > 128 || !isASCIIAlphanumeric(keyID.front())) return false;
    for (char c : keyID.substr(1)) {
        if (!isASCIIAlphanumeric(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

bool TrustedSigningKeyPolicy::isValidPublicKey(std::string_view publicKey) {
    return publicKey.size() == 32;
}

void TrustedSigningKeyPolicy::validate(const TrustedSigningKey& key) {
    if (!isValidKeyID(key.keyID)) throw TrustedSigningKeyStoreError::invalidKeyID();
    if (!isValidPublicKey(key.publicKey)) throw TrustedSigningKeyStoreError::invalidPublicKey();
}

std::string TrustedSigningKeyPolicy::fingerprint(const TrustedSigningKey& key) {
    return sha256Hex(key.publicKey);
}

}  // namespace karvel
