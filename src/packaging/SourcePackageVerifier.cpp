/*
 * Checks a package in a fixed order: implementation kind, manifest rules, payload hash, resource
 * hashes, signature algorithm and Base64 encoding, and then the trusted key and the Ed25519
 * signature over the transcript. The local checks all come before the key store is consulted, so a
 * package that fails one of them never causes a store lookup.
 */
#include "packaging/SourcePackageVerifier.h"

#include <new>

#include "packaging/SourcePackageError.h"
#include "packaging/SourcePackageTranscript.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Passes when neither the resource nor its hash is present; a resource without a hash, or a hash
// without a resource, fails.
bool resourceMatches(const std::optional<Bytes>& bytes, const std::optional<std::string>& hash) {
    if (!bytes && !hash) return true;
    if (!bytes || !hash) return false;
    return sha256Hex(*bytes) == text::lowercase(*hash);
}

}  // namespace

void SourcePackageVerifier::verify(const SourcePackage& package) const {
    const SourceManifest& manifest = package.manifest;
    if (manifest.implementation == SourceImplementation::native) {
        throw SourcePackageError::unsupportedImplementation(SourceImplementation::native);
    }
    try {
        manifestValidator_.validate(manifest);
    } catch (const Error&) {
        throw SourcePackageError::manifestInvalid();
    }
    if (sha256Hex(package.payload) != text::lowercase(manifest.integrityHash)) {
        throw SourcePackageError::integrityMismatch();
    }
    if (!resourceMatches(package.icon, manifest.iconHash) ||
        !resourceMatches(package.filters, manifest.filtersHash)) {
        throw SourcePackageError::resourceIntegrityMismatch();
    }
    const SourceSigningIdentity& identity = manifest.signingIdentity;
    if (identity.algorithm != "Ed25519") {
        throw SourcePackageError::unsupportedSignatureAlgorithm(identity.algorithm);
    }
    std::optional<Bytes> signature = base64Decode(identity.signature);
    if (!signature) throw SourcePackageError::invalidSignatureEncoding();

    std::optional<TrustedSigningKey> key;
    try {
        key = keyStore_->key(identity.keyID);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // A host may hand in a store of its own that fails in its own way; whatever
        // the trouble, the caller learns only that no trust decision was possible.
        throw SourcePackageError::trustedKeyStoreUnavailable();
    }
    // The returned key's id is compared again, so a store that answers with a key under a
    // different id is treated as not trusting the signer.
    if (!key || key->keyID != identity.keyID) {
        throw SourcePackageError::untrustedSigningKey(identity.keyID);
    }
    if (!TrustedSigningKeyPolicy::isValidPublicKey(key->publicKey)) {
        throw SourcePackageError::invalidSigningKey(identity.keyID);
    }
    // The transcript is rebuilt from the manifest as given, so changing any covered field after
    // signing makes this check fail.
    if (!ed25519Verify(key->publicKey, SourcePackageTranscript::data(manifest), *signature)) {
        throw SourcePackageError::invalidSignature();
    }
}

}  // namespace karvel
