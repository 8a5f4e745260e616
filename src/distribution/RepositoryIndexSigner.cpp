/*
 * Builds signed repository index envelopes. The repository identifier, the key identifier and the
 * private key are checked first. Then the envelope's fields are filled, and the Ed25519 signature
 * is made over the transcript of those fields, so signer and verifier hash the same bytes. The
 * private key is parsed again on each call and never kept.
 */
#include "distribution/RepositoryIndexSigner.h"

#include "distribution/RepositoryIndexTranscript.h"
#include "distribution/RepositorySignatureError.h"
#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "packaging/SourceIdentifierRule.h"

namespace karvel {

namespace {

// Turns raw private key bytes into a key object and reports any failure of fromRaw as
// invalidPrivateKey, so every bad key raises the same error kind.
Ed25519PrivateKey privateKeyFrom(std::string_view raw) {
    auto key = Ed25519PrivateKey::fromRaw(raw);
    if (!key) throw RepositorySignatureError::invalidPrivateKey();
    return *key;
}

}  // namespace

Bytes RepositoryIndexSigner::publicKey(std::string_view privateKey) const {
    return privateKeyFrom(privateKey).publicKey();
}

SignedRepositoryIndexEnvelope RepositoryIndexSigner::sign(Bytes indexData, const std::string& repositoryID,
                                                          const std::string& keyID,
                                                          std::string_view privateKey) const {
    // Repository identifiers follow the source identifier pattern.
    if (!matchesSourceIdentifierPattern(repositoryID)) throw RepositorySignatureError::invalidRepositoryID();
    // The key identifier is checked before the private key is parsed. A request with both a bad
    // key identifier and a bad private key therefore reports invalidKeyID.
    if (!TrustedRepositoryKeyPolicy::isValidKeyID(keyID)) throw RepositorySignatureError::invalidKeyID();
    const Ed25519PrivateKey key = privateKeyFrom(privateKey);

    SignedRepositoryIndexEnvelope envelope;
    envelope.envelopeVersion = 1;
    envelope.repositoryID = repositoryID;
    envelope.payload = std::move(indexData);
    envelope.signingIdentity.keyID = keyID;
    envelope.signingIdentity.algorithm = std::string(algorithm);
    // The signature is set last because the transcript reads every other field, including keyID
    // and algorithm. The signature text itself is not part of the transcript.
    envelope.signingIdentity.signature = base64Encode(key.sign(RepositoryIndexTranscript::data(envelope)));
    return envelope;
}

}  // namespace karvel
