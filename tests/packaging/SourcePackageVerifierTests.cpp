/*
 * Tests the order of the verifier's checks and how it treats key store failures. ScriptedKeyStore
 * hands back a key derived from rfcSeed or fails as its Answer says, and it counts calls so each
 * case can tell whether the store was reached. signedPackage builds a valid package; verifyError
 * verifies it and returns the thrown SourcePackageError, or nullopt when verification passes. The
 * table shows the local checks coming before the store lookup: implementation, manifest, payload
 * and resource hashes, algorithm and signature encoding. Key trust and the signature check come
 * after the lookup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "PackagingTestSupport.h"
#include "contract/AppConfiguration.h"
#include "packaging/SourcePackageError.h"
#include "packaging/SourcePackageSigner.h"
#include "packaging/SourcePackageVerifier.h"
#include "packaging/TrustedSigningKeyStoreError.h"

namespace karvel {
namespace {

using testing::goldenManifest;
using testing::rfcSeed;

/// A store that counts its calls and answers as told.
class ScriptedKeyStore final : public TrustedSigningKeyProviding {
public:
    // One behaviour per store outcome the verifier must handle: a good key, no key, several kinds
    // of exception, a key filed under another identifier, and a key one byte short.
    enum class Answer { trusted, none, throws, throwsRuntimeError, throwsInt, runsOutOfMemory, otherID, shortKey };
    Answer answer = Answer::trusted;
    // Incremented on every lookup, whichever answer follows.
    int calls = 0;

    std::optional<TrustedSigningKey> key(const std::string& keyID) override {
        ++calls;
        // The key comes from the same seed signedPackage signs with, so the trusted answer makes
        // an unchanged package verify.
        Bytes publicKey = SourcePackageSigner().publicKey(rfcSeed());
        switch (answer) {
        case Answer::trusted: return TrustedSigningKey(keyID, publicKey);
        case Answer::none: return std::nullopt;
        case Answer::throws: throw TrustedSigningKeyStoreError::persistenceFailure(-1);
        case Answer::throwsRuntimeError: throw std::runtime_error("the host's store failed");
        case Answer::throwsInt: throw 7;
        case Answer::runsOutOfMemory: throw std::bad_alloc();
        // The key is valid but filed under "x", not the identifier that was asked for.
        case Answer::otherID: return TrustedSigningKey("x", publicKey);
        // Keeps 31 of the 32 key bytes.
        case Answer::shortKey: return TrustedSigningKey(keyID, publicKey.substr(0, 31));
        }
        // Reached only for a value outside Answer.
        return std::nullopt;
    }
};

SourcePackage signedPackage() {
    return SourcePackageSigner().sign(goldenManifest(), "{}", std::nullopt, std::nullopt, rfcSeed());
}

// Only SourcePackageError is caught, so any other exception, such as std::bad_alloc, reaches the
// caller.
std::optional<SourcePackageError> verifyError(const SourcePackage& package, ScriptedKeyStore& store) {
    SourcePackageVerifier verifier(appManifestValidator(), store);
    try {
        verifier.verify(package);
    } catch (const SourcePackageError& error) {
        return error;
    }
    return std::nullopt;
}

// Each case edits a freshly signed package and names the expected error and whether the store
// should have been asked. Passing or failing before the lookup proves which checks run first.
TEST(SourcePackageVerifier, ChecksInOrder) {
    using Answer = ScriptedKeyStore::Answer;
    struct Case {
        const char* name;
        std::function<void(SourcePackage&)> change;
        Answer answer;
        std::optional<SourcePackageError> expected;
        bool storeCalled;
    };
    std::vector<Case> cases = {
        {"native and invalid manifest",
         [](auto& p) {
             // Native is reported even though the empty name also makes the manifest invalid, so
             // the implementation is checked first.
             p.manifest.implementation = SourceImplementation::native;
             p.manifest.name = "";
         },
         Answer::trusted, SourcePackageError::unsupportedImplementation(SourceImplementation::native),
         false},
        {"maxAppVersion 0.9.0", [](auto& p) { p.manifest.maxAppVersion = SemanticVersion(0, 9, 0); },
         Answer::trusted, SourcePackageError::manifestInvalid(), false},
        {"hash in upper case",
         [](auto& p) {
             // An uppercase integrity hash still passes: the hash comparison ignores case, and the
             // transcript lowercases the hash, so the signature still matches.
             for (auto& c : p.manifest.integrityHash) c = static_cast<char>(::toupper(c));
         },
         Answer::trusted, std::nullopt, true},
        {"wrong payload hash before wrong algorithm",
         [](auto& p) {
             // The payload no longer matches its hash, and that is reported before the RSA
             // algorithm, so integrity comes before the algorithm.
             p.payload = "[]";
             p.manifest.signingIdentity.algorithm = "RSA";
         },
         Answer::trusted, SourcePackageError::integrityMismatch(), false},
        {"icon without hash", [](auto& p) { p.icon = Bytes("icon"); }, Answer::trusted,
         SourcePackageError::resourceIntegrityMismatch(), false},
        {"icon hash without icon", [](auto& p) { p.manifest.iconHash = sha256Hex("icon"); },
         Answer::trusted, SourcePackageError::resourceIntegrityMismatch(), false},
        {"filters hash without filters", [](auto& p) { p.manifest.filtersHash = sha256Hex("[]"); },
         Answer::trusted, SourcePackageError::resourceIntegrityMismatch(), false},
        {"algorithm before encoding",
         [](auto& p) {
             // "***" is not base64, yet the lowercase algorithm is what gets reported.
             p.manifest.signingIdentity.algorithm = "ed25519";
             p.manifest.signingIdentity.signature = "***";
         },
         Answer::trusted, SourcePackageError::unsupportedSignatureAlgorithm("ed25519"), false},
        {"signature missing its padding",
         [](auto& p) {
             auto& signature = p.manifest.signingIdentity.signature;
             // Removing the two "=" padding characters, 88 down to 86, makes decoding fail before
             // the store is reached.
             signature.resize(signature.size() - 2);
         },
         Answer::trusted, SourcePackageError::invalidSignatureEncoding(), false},
        {"store throws", [](auto&) {}, Answer::throws, SourcePackageError::trustedKeyStoreUnavailable(),
         true},
        {"no key", [](auto&) {}, Answer::none, SourcePackageError::untrustedSigningKey("pub-1"), true},
        {"key filed as x", [](auto&) {}, Answer::otherID,
         SourcePackageError::untrustedSigningKey("pub-1"), true},
        {"31-byte trusted key", [](auto&) {}, Answer::shortKey,
         SourcePackageError::invalidSigningKey("pub-1"), true},
        {"signature of 63 bytes",
         [](auto& p) {
             // 63 bytes is valid base64 but the wrong length for a signature, so it fails only at
             // signature checking, after the store lookup.
             auto bytes = *base64Decode(p.manifest.signingIdentity.signature);
             p.manifest.signingIdentity.signature = base64Encode(bytes.substr(0, 63));
         },
         Answer::trusted, SourcePackageError::invalidSignature(), true},
        {"other payload signed with matching hash",
         [](auto& p) {
             // The hash now matches the new payload, but the transcript differs from the one that
             // was signed, so the signature is rejected.
             p.payload = "[]";
             p.manifest.integrityHash = sha256Hex("[]");
         },
         Answer::trusted, SourcePackageError::invalidSignature(), true},
        {"maxAppVersion added after signing",
         [](auto& p) { p.manifest.maxAppVersion = SemanticVersion(2, 0, 0); }, Answer::trusted,
         std::nullopt, true},
    };
    // Each case gets a new package and store, so neither the edits nor the call counts carry over.
    for (const auto& c : cases) {
        SourcePackage package = signedPackage();
        c.change(package);
        ScriptedKeyStore store;
        store.answer = c.answer;
        EXPECT_EQ(verifyError(package, store), c.expected) << c.name;
        // The store is consulted exactly once when reached, never more.
        EXPECT_EQ(store.calls, c.storeCalled ? 1 : 0) << c.name;
    }
}

// Any exception from the store, including the program's own store error, a std::runtime_error or
// even a thrown int, becomes trustedKeyStoreUnavailable. Only std::bad_alloc passes through
// unchanged.
TEST(SourcePackageVerifier, AnyStoreFailureButRunningOutOfMemoryIsAnUnavailableStore) {
    using Answer = ScriptedKeyStore::Answer;
    struct Case {
        const char* name;
        Answer answer;
        bool passesThrough;
    } cases[] = {
        {"the program's own store error", Answer::throws, false},
        {"a host's std::runtime_error", Answer::throwsRuntimeError, false},
        {"an int", Answer::throwsInt, false},
        {"out of memory", Answer::runsOutOfMemory, true},
    };
    for (const auto& c : cases) {
        ScriptedKeyStore store;
        store.answer = c.answer;
        if (c.passesThrough) {
            EXPECT_THROW(verifyError(signedPackage(), store), std::bad_alloc) << c.name;
        } else {
            EXPECT_EQ(verifyError(signedPackage(), store), SourcePackageError::trustedKeyStoreUnavailable())
                << c.name;
        }
        // Every case reaches the store exactly once, since the package itself is valid.
        EXPECT_EQ(store.calls, 1) << c.name;
    }
}

// Descriptions show the error name with labelled numbers, quoted strings and fully qualified enum
// values. 262145 is one byte over the 262144 maximum given.
TEST(SourcePackageVerifier, ErrorsDescribeThemselves) {
    std::vector<std::pair<SourcePackageError, std::string>> cases = {
        {SourcePackageError::unsupportedImplementation(SourceImplementation::native),
         "unsupportedImplementation(SourceAPI.SourceImplementation.native)"},
        {SourcePackageError::payloadTooLarge(262145, 262144),
         "payloadTooLarge(actual: 262145, maximum: 262144)"},
        {SourcePackageError::tooManyArchiveEntries(4), "tooManyArchiveEntries(maximum: 4)"},
        {SourcePackageError::untrustedSigningKey("pub-1"), "untrustedSigningKey(\"pub-1\")"},
        {SourcePackageError::unexpectedArchiveEntry("x/manifest.json"),
         "unexpectedArchiveEntry(\"x/manifest.json\")"},
        {SourcePackageError::invalidSignature(), "invalidSignature"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.description(), text);
}

}  // namespace
}  // namespace karvel
