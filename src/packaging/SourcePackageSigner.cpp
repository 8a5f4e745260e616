/*
 * Builds a signed package from an author's manifest by rejecting native implementations and
 * identities that are not Ed25519, filling in the payload and resource hashes, clearing
 * maxAppVersion, and then signing the transcript of the result. The Base64 signature goes back
 * into the manifest. The verifier rebuilds the same transcript from the manifest it receives, so
 * the fields set here are the ones it checks.
 */
#include "packaging/SourcePackageSigner.h"

#include "packaging/SourcePackageAuthoringError.h"
#include "packaging/SourcePackageTranscript.h"

namespace karvel {

namespace {

// Shared by sign and publicKey so that both raise invalidPrivateKey in the same way when the raw
// key is rejected.
Ed25519PrivateKey makePrivateKey(std::string_view raw) {
    auto key = Ed25519PrivateKey::fromRaw(raw);
    if (!key) throw SourcePackageAuthoringError::invalidPrivateKey();
    return *key;
}

}  // namespace

SourcePackage SourcePackageSigner::sign(const SourceManifest& manifest, const Bytes& payload,
                                        const std::optional<Bytes>& icon,
                                        const std::optional<Bytes>& filters,
                                        std::string_view privateKey) const {
    if (manifest.implementation == SourceImplementation::native) {
        throw SourcePackageAuthoringError::unsupportedImplementation(SourceImplementation::native);
    }
    if (manifest.signingIdentity.algorithm != "Ed25519") {
        throw SourcePackageAuthoringError::unsupportedSignatureAlgorithm(
            manifest.signingIdentity.algorithm);
    }
    Ed25519PrivateKey key = makePrivateKey(privateKey);

    SourceManifest signedManifest = manifest;
    signedManifest.integrityHash = sha256Hex(payload);
    // A missing resource leaves its hash unset, and the verifier's resourceMatches then requires
    // the package to lack that resource as well.
    signedManifest.iconHash = icon ? std::optional(sha256Hex(*icon)) : std::nullopt;
    signedManifest.filtersHash = filters ? std::optional(sha256Hex(*filters)) : std::nullopt;
    signedManifest.maxAppVersion.reset();
    // The transcript leaves the signature text out, so a signature made while
    // the placeholder stands is valid for the finished manifest.
    signedManifest.signingIdentity.signature = "pending";
    Bytes signature = key.sign(SourcePackageTranscript::data(signedManifest));
    signedManifest.signingIdentity.signature = base64Encode(signature);

    return SourcePackage{std::move(signedManifest), payload, icon, filters};
}

Bytes SourcePackageSigner::publicKey(std::string_view privateKey) const {
    return makePrivateKey(privateKey).publicKey();
}

}  // namespace karvel
