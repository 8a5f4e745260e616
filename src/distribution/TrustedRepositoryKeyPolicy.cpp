/*
 * Checks repository keys by handing each question to the signing-key policy, and reports failures
 * as key-store errors.
 */
#include "distribution/TrustedRepositoryKeyPolicy.h"

#include "distribution/TrustedRepositoryKeyStoreError.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "platform/Crypto.h"

namespace karvel {

// Repository keys and publisher keys share one identifier rule and one key form.

bool TrustedRepositoryKeyPolicy::isValidKeyID(std::string_view keyID) {
    return TrustedSigningKeyPolicy::isValidKeyID(keyID);
}

bool TrustedRepositoryKeyPolicy::isValidPublicKey(std::string_view publicKey) {
    return TrustedSigningKeyPolicy::isValidPublicKey(publicKey);
}

void TrustedRepositoryKeyPolicy::validate(const TrustedRepositoryKey& key) {
    // The identifier is checked first, so a key with both faults reports invalidKeyID.
    if (!isValidKeyID(key.keyID)) throw TrustedRepositoryKeyStoreError::invalidKeyID();
    if (!isValidPublicKey(key.publicKey)) throw TrustedRepositoryKeyStoreError::invalidPublicKey();
}

// The fingerprint is the hex SHA-256 of the raw public key bytes; the key identifier plays no
// part.
std::string TrustedRepositoryKeyPolicy::fingerprint(const TrustedRepositoryKey& key) {
    return sha256Hex(key.publicKey);
}

}  // namespace karvel
