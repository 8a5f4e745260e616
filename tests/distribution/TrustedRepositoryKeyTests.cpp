/*
 * Checks the rules for trusted repository keys and the two stores that hold them.
 * TrustedRepositoryKeyPolicy validates the identifier before the key bytes and fingerprints the
 * key bytes alone. The in-memory and keychain stores run through one shared trust, replace and
 * remove scenario. The keychain store is also tested for the calls it makes, how it maps keychain
 * statuses to TrustedRepositoryKeyStoreError, and how it treats a stored item of the wrong length.
 * RecordingKeychain lets tests force statuses and watch the copy, add and update calls.
 */
#include <gtest/gtest.h>

#include <functional>

#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/KeychainTrustedRepositoryKeyStore.h"
#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "distribution/TrustedRepositoryKeyStoreError.h"
#include "packaging/PackagingTestSupport.h"
#include "support/RecordingKeychain.h"

namespace karvel {
namespace {

using testing::RecordingKeychain;
using StoreError = TrustedRepositoryKeyStoreError;

// Of the lengths tried here (0, 31, 32 and 33 bytes), only 32 is accepted, so these two keys are
// valid.
const Bytes keyA(32, 'a');
const Bytes keyB(32, 'b');

// Returns the caught StoreError, or nullopt when f throws nothing. Other exception types escape
// and fail the test.
template <class F>
std::optional<StoreError> storeError(F&& f) {
    try {
        f();
    } catch (const StoreError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(TrustedRepositoryKeyPolicy, ValidatesIdentifierFirstThenKey) {
    struct Case {
        std::string keyID;
        Bytes publicKey;
        std::optional<StoreError> expected;
    };
    // IDs are 1 to 128 characters long and start with an ASCII letter or digit, followed by
    // letters, digits, '.', '_' or '-'. Spaces, slashes and non-ASCII characters are refused. In
    // the last case both the ID and the key are bad and invalidKeyID wins, showing that the ID is
    // checked first.
    const std::vector<Case> cases = {
        {"demo-repository-key", keyA, std::nullopt},
        {"R2.b_c-9", keyA, std::nullopt},
        {"7", keyA, std::nullopt},
        {std::string(128, 'k'), keyA, std::nullopt},
        {std::string(129, 'k'), keyA, StoreError::invalidKeyID()},
        {"", keyA, StoreError::invalidKeyID()},
        {"-a", keyA, StoreError::invalidKeyID()},
        {".a", keyA, StoreError::invalidKeyID()},
        {"_a", keyA, StoreError::invalidKeyID()},
        {"a b", keyA, StoreError::invalidKeyID()},
        {"k/1", keyA, StoreError::invalidKeyID()},
        {"kä", keyA, StoreError::invalidKeyID()},
        {"k", Bytes(31, 'a'), StoreError::invalidPublicKey()},
        {"k", Bytes(33, 'a'), StoreError::invalidPublicKey()},
        {"k", Bytes(), StoreError::invalidPublicKey()},
        {"-a", Bytes(31, 'a'), StoreError::invalidKeyID()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storeError([&] { TrustedRepositoryKeyPolicy::validate({c.keyID, c.publicKey}); }),
                  c.expected)
            << c.keyID << " / " << c.publicKey.size();
        // isValidKeyID judges the ID alone, so it is true in the cases that fail only on key
        // length.
        EXPECT_EQ(TrustedRepositoryKeyPolicy::isValidKeyID(c.keyID),
                  !(c.expected && c.expected->kind() == StoreError::Kind::invalidKeyID))
            << c.keyID;
    }
}

TEST(TrustedRepositoryKeyPolicy, FingerprintIsTheDigestOfTheKeyAlone) {
    const Bytes p1 = Ed25519PrivateKey::fromRaw(testing::rfcSeed())->publicKey();
    EXPECT_EQ(base64Encode(p1), "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    EXPECT_EQ(TrustedRepositoryKeyPolicy::fingerprint({"demo-repository-key", p1}),
              "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9");
    // The fingerprint ignores the key ID: the same bytes under "k1" and "k2" give the same digest.
    EXPECT_EQ(TrustedRepositoryKeyPolicy::fingerprint({"k1", keyA}),
              TrustedRepositoryKeyPolicy::fingerprint({"k2", keyA}));
    // Not validated: any bytes have a fingerprint.
    EXPECT_EQ(TrustedRepositoryKeyPolicy::fingerprint({"-", Bytes()}), sha256Hex(""));
}

TEST(TrustedRepositoryKeyStoreError, Descriptions) {
    EXPECT_EQ(StoreError::keyIDConflict("k").description(), "keyIDConflict(\"k\")");
    // The status code is printed as given, including zero.
    EXPECT_EQ(StoreError::persistenceFailure(-25308).description(), "persistenceFailure(-25308)");
    EXPECT_EQ(StoreError::persistenceFailure(0).description(), "persistenceFailure(0)");
    EXPECT_EQ(StoreError::invalidKeyID().description(), "invalidKeyID");
    EXPECT_EQ(StoreError::invalidPublicKey().description(), "invalidPublicKey");
}

// The behaviour both stores share, run against each.
struct StoreUnderTest {
    const char* name;
    // Each run gets its own keychain. The in-memory store ignores it.
    std::function<std::unique_ptr<TrustedRepositoryKeyManaging>(GenericPasswordKeychain&)> make;
};

const std::vector<StoreUnderTest> bothStores = {
    {"in memory",
     [](GenericPasswordKeychain&) { return std::make_unique<InMemoryTrustedRepositoryKeyStore>(); }},
    {"keychain",
     [](GenericPasswordKeychain& keychain) {
         return std::make_unique<KeychainTrustedRepositoryKeyStore>("svc", keychain);
     }},
};

TEST(TrustedRepositoryKeyStores, TrustReplaceAndRemove) {
    for (const auto& kind : bothStores) {
        InMemoryGenericPasswordKeychain keychain;
        auto store = kind.make(keychain);
        // An unknown ID yields nullopt, not an error.
        EXPECT_EQ(store->key("k"), std::nullopt) << kind.name;

        store->trust({"k", keyA}, false);
        store->trust({"k", keyA}, false);  // the same key again changes nothing
        EXPECT_EQ(store->key("k"), TrustedRepositoryKey("k", keyA)) << kind.name;

        // Without replacement, a different key under an existing ID is a conflict and the stored
        // key stays as it was.
        EXPECT_EQ(storeError([&] { store->trust({"k", keyB}, false); }), StoreError::keyIDConflict("k"))
            << kind.name;
        EXPECT_EQ(store->key("k"), TrustedRepositoryKey("k", keyA)) << kind.name;
        store->trust({"k", keyB}, true);
        EXPECT_EQ(store->key("k"), TrustedRepositoryKey("k", keyB)) << kind.name;

        // Invalid input is refused even when replacing, and nothing is stored under "k2".
        EXPECT_EQ(storeError([&] { store->trust({"k2", Bytes(33, 'a')}, true); }),
                  StoreError::invalidPublicKey())
            << kind.name;
        EXPECT_EQ(storeError([&] { store->trust({"-a", keyA}, true); }), StoreError::invalidKeyID())
            << kind.name;
        EXPECT_EQ(store->key("k2"), std::nullopt) << kind.name;

        store->remove("k");
        EXPECT_EQ(store->key("k"), std::nullopt) << kind.name;
        // Removing an ID that was never trusted is not an error.
        EXPECT_NO_THROW(store->remove("never-trusted")) << kind.name;
    }
}

TEST(InMemoryTrustedRepositoryKeyStore, TakesItsInitialKeysUncheckedAndLooksUpAnyIdentifier) {
    // Keys given to the constructor are not validated, and looking up an invalid ID returns
    // nullopt instead of throwing.
    InMemoryTrustedRepositoryKeyStore store({{"-a", Bytes(3, 'x')}});
    EXPECT_EQ(store.key("-a"), TrustedRepositoryKey("-a", Bytes(3, 'x')));
    EXPECT_EQ(store.key("a b"), std::nullopt);
    EXPECT_NO_THROW(store.remove("a b"));
}

TEST(KeychainTrustedRepositoryKeyStore, AddsTheItemLayoutAndUpdatesOnlyTheData) {
    RecordingKeychain keychain;
    KeychainTrustedRepositoryKeyStore store("svc", keychain);
    store.trust({"k", keyA}, false);
    // The first trust reads the item, finds none and adds one.
    EXPECT_EQ(keychain.calls, (std::vector<std::string>{"copy", "add"}));
    EXPECT_EQ(keychain.items.item("svc", "k"),
              (GenericPasswordItem{"svc", "k", "Trusted manga source repository key",
                                   KeychainAccessibility::afterFirstUnlockThisDeviceOnly, keyA}));

    keychain.calls.clear();
    store.trust({"k", keyA}, false);
    // Trusting the same key again only reads and writes nothing.
    EXPECT_EQ(keychain.calls, std::vector<std::string>{"copy"});

    keychain.calls.clear();
    store.trust({"k", keyB}, true);
    // Replacement is an update of the data alone, so the label set at add time is kept.
    EXPECT_EQ(keychain.calls, (std::vector<std::string>{"copy", "update"}));
    EXPECT_EQ(keychain.items.item("svc", "k")->data, keyB);
    EXPECT_EQ(keychain.items.item("svc", "k")->label, "Trusted manga source repository key");

    // Another service is another set of items.
    KeychainTrustedRepositoryKeyStore other("other", keychain);
    // Items are scoped by service, so the same ID under "other" is not found.
    EXPECT_EQ(other.key("k"), std::nullopt);
}

TEST(KeychainTrustedRepositoryKeyStore, RefusesBadIdentifiersWithoutAskingTheKeychain) {
    RecordingKeychain keychain;
    KeychainTrustedRepositoryKeyStore store("svc", keychain);
    EXPECT_EQ(storeError([&] { store.key("-a"); }), StoreError::invalidKeyID());
    EXPECT_EQ(storeError([&] { store.remove("-a"); }), StoreError::invalidKeyID());
    EXPECT_EQ(storeError([&] { store.trust({"-a", keyA}, true); }), StoreError::invalidKeyID());
    // All three invalid-ID calls are refused before any keychain call.
    EXPECT_TRUE(keychain.calls.empty());
}

TEST(KeychainTrustedRepositoryKeyStore, KeychainStatuses) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> forcedStatus;
        bool successWithoutData;
        std::function<void(KeychainTrustedRepositoryKeyStore&)> call;
        std::optional<StoreError> expected;
    };
    // Finding a key throws logic_error, which is not a StoreError, so it escapes storeError and
    // fails the test.
    const auto lookUp = [](KeychainTrustedRepositoryKeyStore& s) {
        if (s.key("k")) throw std::logic_error("a key where none is");
    };
    // The status these cases name as "not found" means absence for both lookup and remove. The
    // other forced status is wrapped in persistenceFailure with its code. A success that returns
    // no data becomes persistenceFailure(0).
    const std::vector<Case> cases = {
        {"not found: no key", -25300, false, lookUp, std::nullopt},
        {"not found: removed", -25300, false, [](auto& s) { s.remove("k"); }, std::nullopt},
        {"look-up fails", -25308, false, lookUp, StoreError::persistenceFailure(-25308)},
        {"trust fails", -25308, false, [](auto& s) { s.trust({"k", keyA}, false); },
         StoreError::persistenceFailure(-25308)},
        {"remove fails", -25308, false, [](auto& s) { s.remove("k"); }, StoreError::persistenceFailure(-25308)},
        {"success without data", std::nullopt, true, lookUp, StoreError::persistenceFailure(0)},
    };
    for (const auto& c : cases) {
        RecordingKeychain keychain;
        keychain.forcedStatus = c.forcedStatus;
        keychain.successWithoutData = c.successWithoutData;
        KeychainTrustedRepositoryKeyStore store("svc", keychain);
        EXPECT_EQ(storeError([&] { c.call(store); }), c.expected) << c.name;
    }

    // A write failing after a clean look-up leaves the stored key as it was.
    RecordingKeychain writesFail;
    // Only writes fail here, so the first trust passes its lookup and fails at the add.
    writesFail.writeStatus = -34018;
    KeychainTrustedRepositoryKeyStore store("svc", writesFail);
    EXPECT_EQ(storeError([&] { store.trust({"k", keyA}, false); }), StoreError::persistenceFailure(-34018));
    // The item is placed directly in the keychain so the next trust finds it and fails at the
    // update instead.
    writesFail.items.add({"svc", "k", "", KeychainAccessibility::afterFirstUnlockThisDeviceOnly, keyA});
    EXPECT_EQ(storeError([&] { store.trust({"k", keyB}, true); }), StoreError::persistenceFailure(-34018));
    EXPECT_EQ(writesFail.items.item("svc", "k")->data, keyA);
}

TEST(KeychainTrustedRepositoryKeyStore, ADamagedItemIsInvalidPublicKeyYetRemovable) {
    RecordingKeychain keychain;
    // A stored item one byte short of a valid key.
    keychain.items.add({"svc", "k", "", KeychainAccessibility::afterFirstUnlockThisDeviceOnly, Bytes(31, 'a')});
    KeychainTrustedRepositoryKeyStore store("svc", keychain);
    EXPECT_EQ(storeError([&] { store.key("k"); }), StoreError::invalidPublicKey());
    for (bool replacing : {false, true}) {
        // Trust is refused whether or not it replaces, and the damaged data is left untouched.
        EXPECT_EQ(storeError([&] { store.trust({"k", keyA}, replacing); }), StoreError::invalidPublicKey());
    }
    EXPECT_EQ(keychain.items.item("svc", "k")->data, Bytes(31, 'a'));
    // Removal works without reading the key data, so the damaged item can still be cleared.
    store.remove("k");
    EXPECT_EQ(keychain.items.item("svc", "k"), std::nullopt);
}

}  // namespace
}  // namespace karvel
