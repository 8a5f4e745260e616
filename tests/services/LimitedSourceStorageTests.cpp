/*
 * Checks the per-source byte quota of `LimitedSourceStorage`. The first test fills one source to
 * its quota, shows that a replaced value counts only with its new size, and shows that a second
 * source is counted apart. The second test checks which keys are accepted, and that a missing
 * capability is reported before a bad key.
 */
#include <gtest/gtest.h>

#include "ServicesTesting.h"
#include "services/LimitedSourceStorage.h"

namespace karvel {
namespace {

using testing::failure;
using testing::manifestFor;

// The error expected when a set would bring a source to 11 bytes against its 10-byte quota.
constexpr const char* overQuota = "policyViolation(SourceAPI.PolicyViolation.bodyTooLarge(actual: 11, maximum: 10))";

TEST(LimitedSourceStorage, KeepsEachSourceWithinItsQuota) {
    // Quota of 10 bytes, summed over all values of one source.
    LimitedSourceStorage storage(10);
    const auto a = manifestFor("src.a", {SourceCapability::limitedStorage});
    const auto b = manifestFor("src.b", {SourceCapability::limitedStorage});

    storage.set(Bytes(6, 'x'), "one", a);
    storage.set(Bytes(4, 'y'), "two", a);
    // 6 + 4 already fill the 10 bytes, so one more byte would make 11; the set fails and "three"
    // is not stored (checked below).
    EXPECT_EQ(failure([&] { storage.set(Bytes(1, 'z'), "three", a); }), overQuota);
    EXPECT_EQ(storage.data("one", a), Bytes(6, 'x'));
    EXPECT_EQ(storage.data("two", a), Bytes(4, 'y'));
    EXPECT_EQ(storage.data("three", a), std::nullopt);

    // A replaced value counts with its new size only.
    storage.set(std::nullopt, "two", a);
    // With "two" removed only "one" counts; replacing its 6 bytes by 8 leaves 8 in use, and the 2
    // bytes set for "two" below bring it to exactly 10, which passes.
    storage.set(Bytes(8, 'w'), "one", a);
    EXPECT_EQ(storage.data("one", a), Bytes(8, 'w'));
    // Removing a key that was never stored is not an error.
    storage.set(std::nullopt, "never", a);
    storage.set(Bytes(2, 'v'), "two", a);
    EXPECT_EQ(storage.data("never", a), std::nullopt);

    // Another source has its own values and its own quota.
    EXPECT_EQ(storage.data("one", b), std::nullopt);
    // src.b fills its own 10 bytes while src.a also holds 10.
    storage.set(Bytes(10, 'b'), "one", b);
    EXPECT_EQ(storage.data("one", b), Bytes(10, 'b'));
    EXPECT_EQ(storage.data("one", a), Bytes(8, 'w'));
    // A zero-byte value is accepted at full quota and reads back empty, not absent.
    storage.set(Bytes(), "empty", a);
    EXPECT_EQ(storage.data("empty", a), Bytes());
}

TEST(LimitedSourceStorage, ChecksTheCapabilityThenTheKey) {
    LimitedSourceStorage storage(100);
    const auto declared = manifestFor("src.a", {SourceCapability::limitedStorage});
    storage.set(Bytes("v"), "k", declared);

    const std::string invalidKey = "parseFailed(details: Optional(\"Invalid storage key\"))";
    struct Case {
        std::string key;
        std::string expected;
    } cases[] = {
        {std::string(128, 'k'), ""},
        {"a.b_c-D9", ""},
        {std::string(129, 'k'), invalidKey},
        {"", invalidKey},
        {".a", invalidKey},
        {"_a", invalidKey},
        {"-a", invalidKey},
        {"a/b", invalidKey},
        {"a b", invalidKey},
        {"é", invalidKey},
    };
    // Each key goes through both `set` and `data`; the rows accept up to 128 characters of
    // letters, digits, '.', '_' and '-', but not a leading '.', '_' or '-'.
    for (const auto& c : cases) {
        EXPECT_EQ(failure([&] { storage.set(Bytes("v"), c.key, declared); }), c.expected) << c.key;
        EXPECT_EQ(failure([&] { storage.data(c.key, declared); }), c.expected) << c.key;
    }

    const auto undeclared = manifestFor("src.a", {SourceCapability::network});
    const std::string notDeclared =
        "policyViolation(SourceAPI.PolicyViolation.capabilityNotDeclared(SourceAPI.SourceCapability.limitedStorage))";
    EXPECT_EQ(failure([&] { storage.data("k", undeclared); }), notDeclared);
    // An empty key with the capability undeclared reports the capability, so that check runs
    // before the key check.
    EXPECT_EQ(failure([&] { storage.set(Bytes("v"), "", undeclared); }), notDeclared);
}

}  // namespace
}  // namespace karvel
