/*
 * Checks a signed index envelope against a required repository and key, and returns its payload
 * unchanged only if every check passes. Cheap structural checks come first: envelope version,
 * repository identifier, payload size, key identifier, algorithm and signature encoding. Only then
 * is the key store consulted, the returned public key checked against policy, and the Ed25519
 * signature verified over the envelope's transcript.
 */
#include "distribution/RepositoryIndexSignatureVerifier.h"

#include "contract/RecordEquality.h"
#include "distribution/RepositoryIndexSigner.h"
#include "distribution/RepositoryIndexTranscript.h"
#include "distribution/RepositorySignatureError.h"
#include "distribution/TrustedRepositoryKeyPolicy.h"

namespace karvel {

Bytes RepositoryIndexSignatureVerifier::verify(const SignedRepositoryIndexEnvelope& envelope,
                                               const std::string& repositoryID,
                                               const std::string& requiredKeyID,
                                               std::int64_t maximumPayloadBytes) const {
    const RepositorySigningIdentity& identity = envelope.signingIdentity;
    if (envelope.envelopeVersion != 1) {
        throw RepositorySignatureError::unsupportedEnvelopeVersion(envelope.envelopeVersion);
    }
    // The identity is compared before the size, so a wrong repository is reported even when the
    // payload is also too large.
    if (!sameText(envelope.repositoryID, repositoryID)) {
        throw RepositorySignatureError::repositoryIdentityMismatch(repositoryID, envelope.repositoryID);
    }
    // The size is checked before any key store access or signature work, so an oversized payload
    // costs no cryptography.
    const auto payloadBytes = static_cast<std::int64_t>(envelope.payload.size());
    if (payloadBytes > maximumPayloadBytes) {
        throw RepositorySignatureError::payloadTooLarge(payloadBytes, maximumPayloadBytes);
    }
    if (!sameText(identity.keyID, requiredKeyID)) {
        throw RepositorySignatureError::requiredKeyMismatch(requiredKeyID, identity.keyID);
    }
    if (identity.algorithm != RepositoryIndexSigner::algorithm) {
        throw RepositorySignatureError::unsupportedSignatureAlgorithm(identity.algorithm);
    }
    std::optional<Bytes> signature = base64Decode(identity.signature);
    if (!signature) throw RepositorySignatureError::invalidSignatureEncoding();

    std::optional<TrustedRepositoryKey> key;
    try {
        // The catch-all also covers exceptions that are not Error types.
        key = keyStore_->key(requiredKeyID);
    } catch (...) {
        // Whatever the store's trouble, the caller learns only that no trust decision was possible.
        throw RepositorySignatureError::trustedKeyStoreUnavailable();
    }
    // A key that comes back under a different identifier is treated the same as a missing key.
    if (!key || !sameText(key->keyID, requiredKeyID)) {
        throw RepositorySignatureError::untrustedSigningKey(requiredKeyID);
    }
    if (!TrustedRepositoryKeyPolicy::isValidPublicKey(key->publicKey)) {
        throw RepositorySignatureError::invalidSigningKey(requiredKeyID);
    }
    // Runs last, so every cheaper refusal above is reported before the signature is checked.
    if (!ed25519Verify(key->publicKey, RepositoryIndexTranscript::data(envelope), *signature)) {
        throw RepositorySignatureError::invalidSignature();
    }
    return envelope.payload;
}

}  // namespace karvel
