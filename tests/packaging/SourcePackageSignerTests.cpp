/*
 * Tests that the signer replaces a manifest's hashes and Ed25519 signature with values it
 * computes, refuses bad input in a fixed order, and yields packages the verifier accepts.
 * authoringError runs a callable and hands back the SourcePackageAuthoringError it throws, so a
 * test can compare errors as values. The first test pins the exact signature, integrity hash,
 * public key and fingerprint for goldenManifest signed with rfcSeed. It then checks the signature
 * independently with ed25519Verify over the transcript bytes. The last test sends a signed package
 * through SourcePackageVerifier backed by an InMemoryTrustedSigningKeyStore holding the signer's
 * own public key.
 */
#include <gtest/gtest.h>

#include "PackagingTestSupport.h"
#include "contract/AppConfiguration.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourcePackageAuthoringError.h"
#include "packaging/SourcePackageSigner.h"
#include "packaging/SourcePackageTranscript.h"
#include "packaging/SourcePackageVerifier.h"
#include "packaging/TrustedSigningKeyPolicy.h"

namespace karvel {
namespace {

using testing::goldenManifest;
using testing::rfcSeed;

template <class F>
SourcePackageAuthoringError authoringError(F&& f) {
    try {
        f();
    } catch (const SourcePackageAuthoringError& error) {
        return error;
    }
    // Reached only when the callable returned normally; the failure is recorded here.
    ADD_FAILURE() << "no SourcePackageAuthoringError thrown";
    // Some error must still be returned, so the caller's comparison also fails unless that caller
    // expected archiveCreationFailed.
    return SourcePackageAuthoringError::archiveCreationFailed();
}

TEST(SourcePackageSigner, SignsTheGoldenManifestWithTheRFCSeed) {
    SourcePackageSigner signer;
    // Arguments are manifest, payload, icon bytes, filters bytes and the 32-byte seed; here both
    // resources are absent.
    SourcePackage package = signer.sign(goldenManifest(), "{}", std::nullopt, std::nullopt, rfcSeed());
    const auto& manifest = package.manifest;
    EXPECT_EQ(manifest.signingIdentity.signature,
              "kaMRFTRrr6/0Z5ZYWiN17/JUJXU7Y7gUK4BXwudGBf//r2V3CUUsvUpY6mhq/veXprOlNLqcISKqr0cX21gmBg==");
    // A 64-byte Ed25519 signature in padded base64 is 22 groups of 4 characters, that is 88.
    EXPECT_EQ(manifest.signingIdentity.signature.size(), 88u);
    EXPECT_EQ(manifest.integrityHash, "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
    // Even if the input manifest held maxAppVersion, the signer clears it, as
    // ComputesHashesWhateverTheManifestHeld shows.
    EXPECT_FALSE(manifest.maxAppVersion);
    EXPECT_FALSE(manifest.iconHash);
    EXPECT_FALSE(manifest.filtersHash);
    EXPECT_EQ(package.payload, "{}");

    Bytes publicKey = signer.publicKey(rfcSeed());
    EXPECT_EQ(hexLower(publicKey), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    // The fingerprint is the SHA-256 of the key bytes alone, so the "pub-1" identifier does not
    // change it.
    EXPECT_EQ(TrustedSigningKeyPolicy::fingerprint({"pub-1", publicKey}),
              "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9");
    auto signature = base64Decode(manifest.signingIdentity.signature);
    ASSERT_TRUE(signature);
    // The signature covers the transcript, not the payload; the payload is bound only through the
    // integrity hash written into that transcript.
    EXPECT_TRUE(ed25519Verify(publicKey, SourcePackageTranscript::data(manifest), *signature));
}

// A manifest that is wrong in several ways reports only the first failing check: implementation,
// then algorithm, then key length.
TEST(SourcePackageSigner, RefusesInCheckOrder) {
    SourcePackageSigner signer;
    SourceManifest native = goldenManifest();
    native.implementation = SourceImplementation::native;
    native.signingIdentity.algorithm = "RSA";
    // "short" is also an invalid key, yet the native implementation is what gets reported.
    EXPECT_EQ(authoringError([&] { signer.sign(native, "{}", {}, {}, "short"); }),
              SourcePackageAuthoringError::unsupportedImplementation(SourceImplementation::native));
    EXPECT_EQ(authoringError([&] { signer.sign(native, "{}", {}, {}, "short"); }).description(),
              "unsupportedImplementation(SourceAPI.SourceImplementation.native)");

    SourceManifest lowerCase = goldenManifest();
    // The algorithm match is case-sensitive; only "Ed25519", as it appears in the transcript, is
    // accepted.
    lowerCase.signingIdentity.algorithm = "ed25519";
    auto algorithm = authoringError([&] { signer.sign(lowerCase, "{}", {}, {}, "short"); });
    EXPECT_EQ(algorithm, SourcePackageAuthoringError::unsupportedSignatureAlgorithm("ed25519"));
    EXPECT_EQ(algorithm.description(), "unsupportedSignatureAlgorithm(\"ed25519\")");

    // Sizes just around 32 show that only a 32-byte seed is accepted, and publicKey applies the
    // same check as sign.
    for (std::size_t size : {0u, 31u, 33u}) {
        Bytes key(size, 'k');
        EXPECT_EQ(authoringError([&] { signer.sign(goldenManifest(), "{}", {}, {}, key); }),
                  SourcePackageAuthoringError::invalidPrivateKey())
            << size;
        EXPECT_EQ(authoringError([&] { signer.publicKey(key); }),
                  SourcePackageAuthoringError::invalidPrivateKey())
            << size;
    }
}

// Stale hashes in the input are never trusted: the integrity hash is recomputed from the payload,
// and icon and filters hashes exist only when their resources are given.
TEST(SourcePackageSigner, ComputesHashesWhateverTheManifestHeld) {
    SourcePackageSigner signer;
    SourceManifest manifest = goldenManifest();
    manifest.integrityHash = "FFFF";
    manifest.iconHash = "abc";
    manifest.filtersHash = "def";
    manifest.maxAppVersion = SemanticVersion(3, 0, 0);

    SourcePackage withoutResources = signer.sign(manifest, "payload", {}, {}, rfcSeed());
    EXPECT_EQ(withoutResources.manifest.integrityHash, sha256Hex("payload"));
    EXPECT_FALSE(withoutResources.manifest.iconHash);
    EXPECT_FALSE(withoutResources.manifest.filtersHash);
    EXPECT_FALSE(withoutResources.manifest.maxAppVersion);

    // With both resources given, each hash is the SHA-256 of those bytes, and the bytes are
    // carried into the package unchanged.
    SourcePackage withResources =
        signer.sign(manifest, "payload", Bytes("PNG"), Bytes("[]"), rfcSeed());
    EXPECT_EQ(withResources.manifest.iconHash, sha256Hex("PNG"));
    EXPECT_EQ(withResources.manifest.filtersHash, sha256Hex("[]"));
    EXPECT_EQ(withResources.icon, Bytes("PNG"));
    EXPECT_EQ(withResources.filters, Bytes("[]"));
}

TEST(SourcePackageSigner, SignedPackageVerifiesUnderItsOwnKey) {
    SourcePackageSigner signer;
    SourcePackage package = signer.sign(goldenManifest(), "{}", Bytes("icon"), std::nullopt, rfcSeed());
    // The store files the key under "pub-1", the key identifier golden manifests carry, so the
    // verifier's lookup finds it.
    InMemoryTrustedSigningKeyStore store({{"pub-1", signer.publicKey(rfcSeed())}});
    SourcePackageVerifier verifier(appManifestValidator(), store);
    EXPECT_NO_THROW(verifier.verify(package));
}

}  // namespace
}  // namespace karvel
