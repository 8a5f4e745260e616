/*
 * Checks both credential vaults against one set of expectations, and the keychain-backed vault
 * against the keychain it writes to. Each `VaultCase` row builds its vault over a fresh in-memory
 * keychain and records the three outcomes where the vaults differ. The shared test runs every row
 * through storing, looking up, removing and a JSON round trip of a handle. The remaining tests
 * inspect the generic password item the keychain vault writes. They also use a recording keychain
 * whose status knobs make each keychain call fail, and check which error each failure becomes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ServicesTesting.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"
#include "services/InMemoryCredentialVault.h"
#include "services/KeychainCredentialVault.h"
#include "support/RecordingKeychain.h"

namespace karvel {
namespace {

using testing::failure;

/// The two vaults answer the same questions differently where a handle is
/// unknown or another source's; everything else they share.
struct VaultCase {
    // Streamed after every expectation so a failure names the row it came from.
    const char* name;
    // Builds the vault under test; the memory row ignores the keychain it is handed.
    std::function<std::unique_ptr<SecureCredentialVault>(InMemoryGenericPasswordKeychain&)> make;
    // These three hold the expected error description, or "" when the call returns; the
    // other-source lookup instead expects "none" or "found" when nothing is thrown.
    std::string unknownRemoval;
    std::string otherSourceLookup;
    std::string otherSourceRemoval;
};

std::vector<VaultCase> vaults() {
    return {
        {"memory", [](InMemoryGenericPasswordKeychain&) { return std::make_unique<InMemoryCredentialVault>(); },
         "unauthorized", "unauthorized", "unauthorized"},
        {"keychain",
         [](InMemoryGenericPasswordKeychain& keychain) {
             // Items land under service "test.vault" with account "<source>:<handle>", as the
             // attribute test below reads them back.
             return std::make_unique<KeychainCredentialVault>("test.vault", keychain);
         },
         "", "none", ""},
    };
}

TEST(CredentialVaults, KeepSecretsBehindHandlesPerSource) {
    for (const auto& v : vaults()) {
        InMemoryGenericPasswordKeychain keychain;
        auto vault = v.make(keychain);
        // Storing identical secret, source and label twice must give different handles.
        const auto first = vault->store("pw", "src.a", "label");
        const auto second = vault->store("pw", "src.a", "label");
        EXPECT_NE(first, second) << v.name;
        // Handles must have the upper-case 8-4-4-4-12 shape that `isUpperCaseUUID` checks.
        EXPECT_TRUE(testing::isUpperCaseUUID(first.rawValue)) << v.name << first.rawValue;
        EXPECT_EQ(vault->secret(first, "src.a"), Bytes("pw")) << v.name;

        // A well-formed handle with no secret behind it: both vaults answer nullopt on lookup, but
        // removal differs per row.
        const CredentialHandle unknown{"00000000-0000-4000-8000-000000000000"};
        EXPECT_EQ(vault->secret(unknown, "src.a"), std::nullopt) << v.name;
        EXPECT_EQ(failure([&] { vault->remove(unknown, "src.a"); }), v.unknownRemoval) << v.name;

        // Starts as "none" and becomes "found" only if src.b gets a secret back; if the lookup
        // throws, the error text is used instead, so the memory row expects "unauthorized" and the
        // keychain row "none".
        std::string lookup = "none";
        const std::string lookupFailure = failure([&] {
            if (vault->secret(first, "src.b")) lookup = "found";
        });
        EXPECT_EQ(lookupFailure.empty() ? lookup : lookupFailure, v.otherSourceLookup) << v.name;
        EXPECT_EQ(failure([&] { vault->remove(first, "src.b"); }), v.otherSourceRemoval) << v.name;
        // Whatever the other source's removal did, src.a still reads its secret.
        EXPECT_EQ(vault->secret(first, "src.a"), Bytes("pw")) << v.name << ": another source removed nothing";

        // A handle that went through its JSON form finds the same secret.
        const auto json = writeJSON(first.toJSON(), {.sortedKeys = true});
        // With sorted keys the JSON form is a single `rawValue` member holding the handle text.
        EXPECT_EQ(json, "{\"rawValue\":\"" + first.rawValue + "\"}");
        const auto value = readJSON(json);
        const auto decoded = CredentialHandle::fromJSON(JSONField(value));
        EXPECT_EQ(decoded, first);
        EXPECT_EQ(vault->secret(decoded, "src.a"), Bytes("pw")) << v.name;

        // Removal touches only this handle: `second`, with the same secret and source, still reads
        // "pw" afterwards.
        vault->remove(first, "src.a");
        EXPECT_EQ(vault->secret(first, "src.a"), std::nullopt) << v.name;
        EXPECT_EQ(vault->secret(second, "src.a"), Bytes("pw")) << v.name;
    }
}

TEST(CredentialVaults, KeychainItemsCarryExactlyTheirAttributes) {
    InMemoryGenericPasswordKeychain keychain;
    KeychainCredentialVault vault("test.vault", keychain);
    // The secret has a NUL at index 1, so its length 6 is given explicitly; the item must hold all
    // six bytes.
    const auto handle = vault.store(Bytes("s\0cret", 6), "src.a", "My label");
    const auto item = keychain.item("test.vault", "src.a:" + handle.rawValue);
    ASSERT_TRUE(item);
    // Compared as a whole item, so any extra or different attribute, such as another
    // accessibility, fails the test.
    EXPECT_EQ(*item, (GenericPasswordItem{.service = "test.vault",
                                          .account = "src.a:" + handle.rawValue,
                                          .label = "My label",
                                          .accessibility = KeychainAccessibility::afterFirstUnlockThisDeviceOnly,
                                          .data = Bytes("s\0cret", 6)}));
    // Removing twice succeeds twice.
    vault.remove(handle, "src.a");
    // The second removal finds no item and must still return without error.
    vault.remove(handle, "src.a");
    EXPECT_FALSE(keychain.item("test.vault", "src.a:" + handle.rawValue));
}

TEST(CredentialVaults, KeychainFailuresBecomeUnknownErrors) {
    testing::RecordingKeychain keychain;
    KeychainCredentialVault vault("test.vault", keychain);
    // Stored before any knob is set, so the lookup and removal cases act on an existing item.
    const auto handle = vault.store("pw", "src.a", "l");

    struct Case {
        const char* name;
        std::function<void(testing::RecordingKeychain&)> arrange;
        std::function<void()> act;
        std::string expected;
    } cases[] = {
        {"add fails", [](auto& k) { k.writeStatus = -1; }, [&] { vault.store("pw", "src.a", "l"); },
         "unknown(details: Optional(\"Credential storage failed\"))"},
        {"duplicate add", [](auto& k) { k.writeStatus = KeychainStatus::duplicateItem; },
         [&] { vault.store("pw", "src.a", "l"); }, "unknown(details: Optional(\"Credential storage failed\"))"},
        {"lookup fails", [](auto& k) { k.forcedStatus = -25308; }, [&] { vault.secret(handle, "src.a"); },
         "unknown(details: Optional(\"Credential lookup failed\"))"},
        {"success without data", [](auto& k) { k.successWithoutData = true; }, [&] { vault.secret(handle, "src.a"); },
         "unknown(details: Optional(\"Credential lookup failed\"))"},
        {"removal fails", [](auto& k) { k.forcedStatus = -25308; }, [&] { vault.remove(handle, "src.a"); },
         "unknown(details: Optional(\"Credential removal failed\"))"},
    };
    // All three knobs are reset before each case's `arrange`, so a status set by one case cannot
    // leak into the next.
    for (const auto& c : cases) {
        keychain.forcedStatus.reset();
        keychain.writeStatus.reset();
        keychain.successWithoutData = false;
        c.arrange(keychain);
        // Every keychain failure, including a duplicate-item add and a success with no data,
        // becomes an `unknown` error naming the operation.
        EXPECT_EQ(failure(c.act), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace karvel
