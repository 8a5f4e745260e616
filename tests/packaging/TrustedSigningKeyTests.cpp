/*
 * Tests the trusted signing key policy and two stores built on it. The policy checks the
 * identifier before the 32-byte public key, and a fingerprint hashes only the key bytes. The
 * in-memory store accepts re-trusting the same key, reports a conflict for a different key unless
 * replacing is asked, and does not throw when removing an identifier it does not hold. The
 * keychain store is driven through RecordingKeychain, which records call names and can inject
 * statuses. These tests check the item's label and accessibility, that identifiers are checked
 * before any keychain call, how invalid stored data is handled, and how failing statuses map to
 * persistenceFailure.
 */
#include <gtest/gtest.h>

#include <functional>

#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/KeychainTrustedSigningKeyStore.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "packaging/TrustedSigningKeyStoreError.h"
#include "support/RecordingKeychain.h"

namespace karvel {
namespace {

// Two distinct keys of the valid 32-byte length.
const Bytes keyA(32, 'a');
const Bytes keyB(32, 'b');

// Runs f and returns the TrustedSigningKeyStoreError it throws, or nullopt when f completes.
template <class F>
std::optional<TrustedSigningKeyStoreError> storeError(F&& f) {
    try {
        f();
    } catch (const TrustedSigningKeyStoreError& error) {
        return error;
    }
    return std::nullopt;
}

// Identifiers of letters, digits, ".", "_" and "-" pass up to 128 characters. Empty, 129
// characters, a leading dot, a space and non-ASCII text fail. The last case is bad in both fields
// and reports the identifier, which shows the identifier is checked first.
TEST(TrustedSigningKeyPolicy, ValidatesIdentifierFirstThenKey) {
    struct Case {
        std::string keyID;
        Bytes publicKey;
        std::optional<TrustedSigningKeyStoreError> expected;
    };
    std::vector<Case> cases = {
        {"pub-1", keyA, std::nullopt},
        {"A.b_c-9", keyA, std::nullopt},
        {std::string(128, 'k'), keyA, std::nullopt},
        {std::string(129, 'k'), keyA, TrustedSigningKeyStoreError::invalidKeyID()},
        {".a", keyA, TrustedSigningKeyStoreError::invalidKeyID()},
        {"", keyA, TrustedSigningKeyStoreError::invalidKeyID()},
        {"a b", keyA, TrustedSigningKeyStoreError::invalidKeyID()},
        {"ké", keyA, TrustedSigningKeyStoreError::invalidKeyID()},
        {"pub-1", Bytes(31, 'a'), TrustedSigningKeyStoreError::invalidPublicKey()},
        {"pub-1", Bytes(33, 'a'), TrustedSigningKeyStoreError::invalidPublicKey()},
        {".a", Bytes(31, 'a'), TrustedSigningKeyStoreError::invalidKeyID()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storeError([&] { TrustedSigningKeyPolicy::validate({c.keyID, c.publicKey}); }),
                  c.expected)
            << c.keyID << " / " << c.publicKey.size();
    }
}

TEST(TrustedSigningKeyPolicy, FingerprintIgnoresTheIdentifier) {
    EXPECT_EQ(TrustedSigningKeyPolicy::fingerprint({"k1", keyA}),
              TrustedSigningKeyPolicy::fingerprint({"k2", keyA}));
    // The fingerprint is the lowercase hex SHA-256 of the key bytes, 32 bytes giving 64
    // characters.
    EXPECT_EQ(TrustedSigningKeyPolicy::fingerprint({"k1", keyA}), sha256Hex(keyA));
    EXPECT_EQ(TrustedSigningKeyPolicy::fingerprint({"k1", keyA}).size(), 64u);
}

TEST(TrustedSigningKeyStoreError, Descriptions) {
    EXPECT_EQ(TrustedSigningKeyStoreError::keyIDConflict("k1").description(), "keyIDConflict(\"k1\")");
    // Status codes are printed as plain signed integers.
    EXPECT_EQ(TrustedSigningKeyStoreError::persistenceFailure(-25308).description(),
              "persistenceFailure(-25308)");
    EXPECT_EQ(TrustedSigningKeyStoreError::invalidKeyID().description(), "invalidKeyID");
    EXPECT_EQ(TrustedSigningKeyStoreError::invalidPublicKey().description(), "invalidPublicKey");
}

TEST(InMemoryTrustedSigningKeyStore, TrustReplaceAndRemove) {
    InMemoryTrustedSigningKeyStore store({{"k0", Bytes(3, 'x')}});
    EXPECT_EQ(store.key("k0"), TrustedSigningKey("k0", Bytes(3, 'x')));  // not validated on entry
    // A malformed identifier simply finds nothing here; the keychain store throws invalidKeyID
    // instead.
    EXPECT_EQ(store.key("a b"), std::nullopt);

    store.trust({"k1", keyA}, false);
    // Trusting the same key under the same identifier again is not a conflict.
    store.trust({"k1", keyA}, false);
    EXPECT_EQ(store.key("k1"), TrustedSigningKey("k1", keyA));
    // A different key without replacing is refused, and the original key stays in place.
    EXPECT_EQ(storeError([&] { store.trust({"k1", keyB}, false); }),
              TrustedSigningKeyStoreError::keyIDConflict("k1"));
    EXPECT_EQ(store.key("k1"), TrustedSigningKey("k1", keyA));
    store.trust({"k1", keyB}, true);
    EXPECT_EQ(store.key("k1"), TrustedSigningKey("k1", keyB));

    // Validation applies even when replacing, and nothing is stored on failure.
    EXPECT_EQ(storeError([&] { store.trust({"k2", Bytes(31, 'a')}, true); }),
              TrustedSigningKeyStoreError::invalidPublicKey());
    EXPECT_EQ(store.key("k2"), std::nullopt);

    store.remove("k1");
    EXPECT_EQ(store.key("k1"), std::nullopt);
    // Removing an identifier the store does not hold, or one that is malformed, does not throw.
    EXPECT_NO_THROW(store.remove("absent"));
    EXPECT_NO_THROW(store.remove("a b"));
}

using testing::RecordingKeychain;

TEST(KeychainTrustedSigningKeyStore, AddsWithTheItemLayoutAndUpdatesOnlyTheData) {
    RecordingKeychain keychain;
    KeychainTrustedSigningKeyStore store("svc", keychain);
    EXPECT_EQ(store.key("k1"), std::nullopt);

    store.trust({"k1", keyA}, false);
    auto item = keychain.items.item("svc", "k1");
    ASSERT_TRUE(item);
    // A newly added item gets this fixed label and device-only accessibility after first unlock.
    EXPECT_EQ(item->label, "Trusted manga source publisher key");
    EXPECT_EQ(item->accessibility, KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    EXPECT_EQ(item->data, keyA);
    EXPECT_EQ(store.key("k1"), TrustedSigningKey("k1", keyA));

    keychain.calls.clear();
    store.trust({"k1", keyA}, false);
    // Re-trusting an identical key only reads the item and never writes it.
    EXPECT_EQ(keychain.calls, std::vector<std::string>{"copy"});

    EXPECT_EQ(storeError([&] { store.trust({"k1", keyB}, false); }),
              TrustedSigningKeyStoreError::keyIDConflict("k1"));
    keychain.calls.clear();
    store.trust({"k1", keyB}, true);
    // Replacing reads the item and then updates it; the label stays unchanged, so only the data is
    // written.
    EXPECT_EQ(keychain.calls, (std::vector<std::string>{"copy", "update"}));
    item = keychain.items.item("svc", "k1");
    EXPECT_EQ(item->data, keyB);
    EXPECT_EQ(item->label, "Trusted manga source publisher key");

    store.remove("k1");
    EXPECT_EQ(store.key("k1"), std::nullopt);
    // Removing an item that is already gone does not throw.
    EXPECT_NO_THROW(store.remove("k1"));
}

TEST(KeychainTrustedSigningKeyStore, RefusesBadIdentifiersBeforeAnyKeychainCall) {
    RecordingKeychain keychain;
    KeychainTrustedSigningKeyStore store("svc", keychain);
    EXPECT_EQ(storeError([&] { store.key("a b"); }), TrustedSigningKeyStoreError::invalidKeyID());
    EXPECT_EQ(storeError([&] { store.remove("a b"); }), TrustedSigningKeyStoreError::invalidKeyID());
    EXPECT_EQ(storeError([&] { store.trust({"a b", keyA}, true); }),
              TrustedSigningKeyStoreError::invalidKeyID());
    // All three operations reject a bad identifier before calling the keychain at all.
    EXPECT_TRUE(keychain.calls.empty());
}

TEST(KeychainTrustedSigningKeyStore, StoredDataThatIsNoKeyIsInvalidPublicKey) {
    RecordingKeychain keychain;
    keychain.items.add({"svc", "k1", "label", KeychainAccessibility::afterFirstUnlockThisDeviceOnly,
                        Bytes(31, 'a')});
    KeychainTrustedSigningKeyStore store("svc", keychain);
    // 31 stored bytes are reported as an invalid key when read.
    EXPECT_EQ(storeError([&] { store.key("k1"); }), TrustedSigningKeyStoreError::invalidPublicKey());
    for (bool replacing : {false, true}) {
        EXPECT_EQ(storeError([&] { store.trust({"k1", keyA}, replacing); }),
                  TrustedSigningKeyStoreError::invalidPublicKey());
    }
    // Neither a plain trust nor a replacing one overwrites the invalid stored data.
    EXPECT_EQ(keychain.items.item("svc", "k1")->data, Bytes(31, 'a'));
}

TEST(KeychainTrustedSigningKeyStore, FailingStatusesBecomePersistenceFailure) {
    struct Case {
        const char* name;
        std::function<void(KeychainTrustedSigningKeyStore&)> call;
    };
    std::vector<Case> cases = {
        {"key", [](auto& s) { s.key("k1"); }},
        {"trust", [](auto& s) { s.trust({"k1", keyA}, false); }},
        {"remove", [](auto& s) { s.remove("k1"); }},
    };
    for (const auto& c : cases) {
        RecordingKeychain keychain;
        // Every keychain call fails with this status, and each operation reports it as
        // persistenceFailure with the same code.
        keychain.forcedStatus = -25308;
        KeychainTrustedSigningKeyStore store("svc", keychain);
        EXPECT_EQ(storeError([&] { c.call(store); }),
                  TrustedSigningKeyStoreError::persistenceFailure(-25308))
            << c.name;
    }

    RecordingKeychain noData;
    noData.successWithoutData = true;
    KeychainTrustedSigningKeyStore store("svc", noData);
    // A successful read that returns no data is reported as persistenceFailure with status 0.
    EXPECT_EQ(storeError([&] { store.key("k1"); }), TrustedSigningKeyStoreError::persistenceFailure(0));

    // A write failing after a clean lookup: the add of a new key, the update of a replaced one.
    RecordingKeychain writesFail;
    // Only writes fail, so lookups succeed and the failure surfaces at the add or the update.
    writesFail.writeStatus = -34018;
    KeychainTrustedSigningKeyStore writeStore("svc", writesFail);
    EXPECT_EQ(storeError([&] { writeStore.trust({"k1", keyA}, false); }),
              TrustedSigningKeyStoreError::persistenceFailure(-34018));
    writesFail.items.add({"svc", "k1", "", KeychainAccessibility::afterFirstUnlockThisDeviceOnly, keyA});
    EXPECT_EQ(storeError([&] { writeStore.trust({"k1", keyB}, true); }),
              TrustedSigningKeyStoreError::persistenceFailure(-34018));
    // The failed update leaves the stored key unchanged.
    EXPECT_EQ(writesFail.items.item("svc", "k1")->data, keyA);
}

}  // namespace
}  // namespace karvel
