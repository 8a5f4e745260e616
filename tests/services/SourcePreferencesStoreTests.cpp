/*
 * Checks `SourcePreferencesStore`, which keeps typed preference values per source ID and key, in
 * memory and optionally in a JSON file held to a byte limit. Each value is written as an object
 * with one member naming its case and holding `_0`. A call loads the file if it is not yet loaded,
 * then checks the capability, then the key, then the bounds of keys and values. A failed load is
 * tried again on the next call. A write replaces the whole file, and when it fails, neither memory
 * nor the file changes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "ServicesTesting.h"
#include "services/SourcePreferencesStore.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::failure;
using testing::manifestFor;
using testing::TemporaryDirectory;

// Error text for any key that breaks the key rules.
const std::string invalidKey = R"(parseFailed(details: Optional("Invalid source preference key")))";
const std::string notDeclared =
    "policyViolation(SourceAPI.PolicyViolation.capabilityNotDeclared(SourceAPI.SourceCapability.preferences))";

// Builds `parseFailed` texts for the bound errors below.
std::string parseFailed(const std::string& details) { return R"(parseFailed(details: Optional(")" + details + "\"))"; }

SourceManifest withPreferences(std::string id = "src.a") {
    // The network capability comes along; only `preferences` decides access.
    return manifestFor(std::move(id), {SourceCapability::network, SourceCapability::preferences});
}
SourceManifest withoutPreferences() { return manifestFor("src.a", {SourceCapability::network}); }

struct Store {
    TemporaryDirectory directory;
    // The prefs directory does not exist yet; the first `set` creates it, since the file is read
    // right after.
    std::string path = directory.file("prefs/values.json");
    // Files above 100,000 bytes are refused with `dataTooLarge`.
    SourcePreferencesStore store{path, 100'000};

    std::string file() const { return testing::readFile(path); }
};

TEST(SourcePreferencesStore, WritesEveryKindOfValueAndReadsItBack) {
    Store s;
    s.store.set(PreferenceValue::integer(5), "k", withPreferences());
    // An integer is written as {"integer":{"_0":5}} under source, then key.
    EXPECT_EQ(s.file(), R"({"schemaVersion":1,"values":{"src.a":{"k":{"integer":{"_0":5}}}}})");

    // -9,007,199,254,740,993 lies beyond 2^53 in magnitude, so it reads back equal only if
    // integers are kept exactly; the lists include an empty element, a comma inside an element and
    // an empty list.
    const PreferenceValue values[] = {PreferenceValue::string("a/b €"), PreferenceValue::boolean(false),
                                      PreferenceValue::integer(-9'007'199'254'740'993),
                                      PreferenceValue::strings({"x", "", "y,z"}), PreferenceValue::strings({})};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        s.store.set(values[i], "k" + std::to_string(i), withPreferences());
    }
    // The slash is escaped as "\/" while "€" is written as it is.
    EXPECT_NE(s.file().find(R"({"string":{"_0":"a\/b €"}})"), std::string::npos);
    SourcePreferencesStore reopened(s.path, 100'000);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(reopened.value("k" + std::to_string(i), withPreferences()), values[i]) << i;
    }
    EXPECT_EQ(reopened.value("k", withPreferences()), PreferenceValue::integer(5));
    // A value stored for src.a is invisible to src.b.
    EXPECT_EQ(reopened.value("k", withPreferences("src.b")), std::nullopt);
}

TEST(SourcePreferencesStore, LoadsOnlyAFileItCanUse) {
    const std::string good = R"({"schemaVersion":1,"values":{"src.a":{"k":{"string":{"_0":"v"}}}}})";
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> place;
        std::string expected;
        std::int64_t limit = 100'000;
    } cases[] = {
        {"two case members",
         [](auto& p) {
             // A value object with two case members is rejected as `invalidData`.
             testing::writeFile(p, R"({"schemaVersion":1,"values":{"src.a":{"k":{"string":{"_0":"v"},)"
                                   R"("bool":{"_0":true}}}}})");
         },
         "invalidData"},
        {"no case member",
         [](auto& p) { testing::writeFile(p, R"({"schemaVersion":1,"values":{"src.a":{"k":{"other":{}}}}})"); },
         "invalidData"},
        {"fractional integer",
         [](auto& p) {
             // A fractional number under `integer` is rejected as `invalidData`.
             testing::writeFile(p, R"({"schemaVersion":1,"values":{"src.a":{"k":{"integer":{"_0":1.5}}}}})");
         },
         "invalidData"},
        {"schema 2", [](auto& p) { testing::writeFile(p, R"({"schemaVersion":2,"values":{}})"); }, "invalidData"},
        {"link to a valid file",
         [&](auto& p) {
             testing::writeFile(p + ".real", good);
             // A symbolic link is refused even when it points at a valid file.
             ASSERT_EQ(::symlink((p + ".real").c_str(), p.c_str()), 0);
         },
         "fileNotRegular"},
        {"one byte over the limit", [&](auto& p) { testing::writeFile(p, good + " "); },
         "dataTooLarge(actual: " + std::to_string(good.size() + 1) + ", maximum: " + std::to_string(good.size()) +
             ")",
         static_cast<std::int64_t>(good.size())},
    };
    // Each call meets the load error first, even where the capability, the ".bad" key or the
    // 65-key set would otherwise fail.
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        const std::string path = directory.file("values.json");
        c.place(path);
        SourcePreferencesStore store(path, c.limit);
        // Loading comes before every check.
        EXPECT_EQ(failure([&] { store.value("k", withPreferences()); }), c.expected) << c.name;
        EXPECT_EQ(failure([&] { store.value(".bad", withoutPreferences()); }), c.expected) << c.name;
        EXPECT_EQ(failure([&] { store.set(PreferenceValue::boolean(true), ".bad", withoutPreferences()); }),
                  c.expected)
            << c.name;
        EXPECT_EQ(failure([&] { store.values({"k"}, withoutPreferences()); }), c.expected) << c.name;
        std::set<std::string> many;
        for (int i = 0; i < 65; ++i) many.insert("k" + std::to_string(i));
        EXPECT_EQ(failure([&] { store.values(many, withPreferences()); }), c.expected) << c.name;

        std::filesystem::remove(path);
        // The same store now loads the good file, so a failed load is not remembered.
        testing::writeFile(path, good);
        EXPECT_EQ(store.value("k", withPreferences()), PreferenceValue::string("v")) << c.name;
    }

    TemporaryDirectory directory;
    const std::string path = directory.write("values.json", good);
    // A file of exactly the limit loads; only one byte more fails.
    SourcePreferencesStore exact(path, static_cast<std::int64_t>(good.size()));
    EXPECT_EQ(exact.value("k", withPreferences()), PreferenceValue::string("v"));
}

TEST(SourcePreferencesStore, KeepsEntriesOffTheRulesAsTheyStand) {
    TemporaryDirectory directory;
    const std::string path = directory.write(
        "values.json", R"({"schemaVersion":1,"values":{"Any Source":{"-x":{"bool":{"_0":true},"extra":1}},)"
                       R"("src.a":{".hidden":{"string":{"_0":"kept","x":0}}}}})");
    SourcePreferencesStore store(path, 100'000);
    // A stored entry under an invalid key is still rejected when read.
    EXPECT_EQ(failure([&] { store.value(".hidden", withPreferences()); }), invalidKey);
    // The rewrite keeps entries whose source or key break the rules, but drops unknown members
    // such as "extra" and "x".
    store.set(PreferenceValue::integer(1), "k", withPreferences());
    EXPECT_EQ(testing::readFile(path),
              R"({"schemaVersion":1,"values":{"Any Source":{"-x":{"bool":{"_0":true}}},)"
              R"("src.a":{".hidden":{"string":{"_0":"kept"}},"k":{"integer":{"_0":1}}}}})");
}

TEST(SourcePreferencesStore, ServesOnlySourcesThatDeclarePreferences) {
    // No path, so the limit of 1 never applies.
    SourcePreferencesStore store(std::nullopt, 1);
    for (const char* key : {"k", ".bad"}) {
        EXPECT_EQ(failure([&] { store.value(key, withoutPreferences()); }), notDeclared) << key;
        EXPECT_EQ(failure([&] { store.set(PreferenceValue::boolean(true), key, withoutPreferences()); }),
                  notDeclared)
            << key;
        EXPECT_EQ(failure([&] { store.values({key}, withoutPreferences()); }), notDeclared) << key;
    }
    // An empty key set returns empty without any error, although single-key calls fail on the
    // capability.
    EXPECT_TRUE(store.values({}, withoutPreferences()).empty());
}

TEST(SourcePreferencesStore, BoundsKeysAndValues) {
    const std::string tooManyValues = parseFailed("Too many preference values");
    const std::string tooLarge = parseFailed("Preference value is too large");
    std::vector<std::string> texts64(64, "t"), texts65(65, "");
    std::string euros;
    // 1,366 three-byte characters make 4,098 bytes, so the 4,096 limit counts bytes, not
    // characters.
    for (int i = 0; i < 1'366; ++i) euros += "€";  // 4,098 bytes
    struct Case {
        std::string key;
        PreferenceValue value;
        std::string expected;  // empty: stored
    } cases[] = {
        {std::string(128, 'k'), PreferenceValue::boolean(true), ""},
        {std::string(129, 'k'), PreferenceValue::boolean(true), invalidKey},
        {".a", PreferenceValue::boolean(true), invalidKey},
        {"_a", PreferenceValue::boolean(true), invalidKey},
        {"-a", PreferenceValue::boolean(true), invalidKey},
        {"a", PreferenceValue::boolean(true), ""},
        {"Z9._-", PreferenceValue::boolean(true), ""},
        {"k", PreferenceValue::string(std::string(4'096, 'x')), ""},
        {"k", PreferenceValue::string(std::string(4'097, 'x')), tooLarge},
        {"k", PreferenceValue::string(euros), tooLarge},
        {"k", PreferenceValue::strings({"a", std::string(4'097, 'x')}), tooLarge},
        {"k", PreferenceValue::strings(texts64), ""},
        {"k", PreferenceValue::strings(texts65), tooManyValues},
        {"k", PreferenceValue::strings({}), ""},
        {"k", PreferenceValue::string(""), ""},
        {"k", PreferenceValue::integer(INT64_MIN), ""},
    };
    // After a refused set, reading the key gives nothing without error, unless the key itself is
    // invalid.
    for (const auto& c : cases) {
        SourcePreferencesStore store(std::nullopt, 1);
        EXPECT_EQ(failure([&] { store.set(c.value, c.key, withPreferences()); }), c.expected) << c.key;
        EXPECT_EQ(failure([&] { store.value(c.key, withPreferences()); }), c.expected == invalidKey ? invalidKey : "")
            << c.key;
        if (c.expected.empty()) {
            EXPECT_EQ(store.value(c.key, withPreferences()), c.value) << c.key;
        }
    }

    SourcePreferencesStore store(std::nullopt, 1);
    std::set<std::string> keys;
    for (int i = 0; i < 64; ++i) keys.insert("k" + std::to_string(i));
    // 64 keys are allowed and give an empty map when none are stored; the 65th key fails the whole
    // call.
    EXPECT_TRUE(store.values(keys, withPreferences()).empty());
    keys.insert("k64");
    EXPECT_EQ(failure([&] { store.values(keys, withPreferences()); }), parseFailed("Too many preference keys"));
    // One invalid key in the set fails the whole call.
    EXPECT_EQ(failure([&] { store.values({"a", ".b"}, withPreferences()); }), invalidKey);
}

TEST(SourcePreferencesStore, ReturnsOnlyStoredKeysOfTheCallingSource) {
    SourcePreferencesStore store(std::nullopt, 1);
    store.set(PreferenceValue::string("eu"), "region", withPreferences());
    store.set(PreferenceValue::string("other"), "region", withPreferences("src.b"));
    store.set(PreferenceValue::boolean(true), "adult", withPreferences());
    // Only requested keys that are stored for the calling source come back: "missing" is absent
    // and "adult" was not asked for.
    EXPECT_EQ(store.values({"region", "missing"}, withPreferences()),
              (SourcePreferencesStore::SourceValues{{"region", PreferenceValue::string("eu")}}));
}

TEST(SourcePreferencesStore, RemovingKeysLeavesNoEmptyEntry) {
    Store s;
    s.store.set(PreferenceValue::boolean(true), "a", withPreferences());
    s.store.set(PreferenceValue::boolean(true), "b", withPreferences("src.b"));
    s.store.set(std::nullopt, "a", withPreferences());
    // Removing src.a's last key drops the src.a object itself.
    EXPECT_EQ(s.file(), R"({"schemaVersion":1,"values":{"src.b":{"b":{"bool":{"_0":true}}}}})");

    // Removing what is not stored still writes.
    std::filesystem::remove(s.path);
    // The file was deleted, and removing a key that never existed still writes the table back.
    s.store.set(std::nullopt, "never", withPreferences("src.c"));
    EXPECT_EQ(s.file(), R"({"schemaVersion":1,"values":{"src.b":{"b":{"bool":{"_0":true}}}}})");
}

TEST(SourcePreferencesStore, AFailedWriteChangesNothingAndCanBeRetried) {
    {
        TemporaryDirectory directory;
        // A file named "parent" blocks creating the directory, so the write fails.
        testing::writeFile(directory.file("parent"), "a file");
        SourcePreferencesStore store(directory.file("parent/values.json"), 100'000);
        EXPECT_EQ(failure([&] { store.set(PreferenceValue::integer(1), "k", withPreferences()); }), "writeFailed");
        // The refused value is not kept in memory either.
        EXPECT_EQ(store.value("k", withPreferences()), std::nullopt);
        std::filesystem::remove(directory.file("parent"));
        // With the blocker gone the same set succeeds, and a fresh store reads it from disk.
        store.set(PreferenceValue::integer(1), "k", withPreferences());
        EXPECT_EQ(SourcePreferencesStore(directory.file("parent/values.json"), 100'000).value("k", withPreferences()),
                  PreferenceValue::integer(1));
    }
    {
        Store s;
        s.store.set(PreferenceValue::integer(1), "k", withPreferences());
        const std::string before = s.file();
        ASSERT_EQ(::rename(s.path.c_str(), (s.path + ".real").c_str()), 0);
        // The file is replaced by a link to a copy of itself.
        ASSERT_EQ(::symlink((s.path + ".real").c_str(), s.path.c_str()), 0);
        EXPECT_EQ(failure([&] { s.store.set(PreferenceValue::integer(2), "k", withPreferences()); }),
                  "fileNotRegular");
        // The link's target keeps its old bytes, and memory keeps 1.
        EXPECT_EQ(testing::readFile(s.path + ".real"), before);
        EXPECT_EQ(s.store.value("k", withPreferences()), PreferenceValue::integer(1));
    }
    {
        Store s;
        s.store.set(PreferenceValue::string("v"), "k", withPreferences());
        const std::string before = s.file();
        // Its limit is the current file size; "vw" makes the rewrite one byte longer, so it fails
        // with `dataTooLarge`.
        SourcePreferencesStore small(s.path, static_cast<std::int64_t>(before.size()));
        EXPECT_EQ(failure([&] { small.set(PreferenceValue::string("vw"), "k", withPreferences()); }),
                  "dataTooLarge(actual: " + std::to_string(before.size() + 1) + ", maximum: " +
                      std::to_string(before.size()) + ")");
        EXPECT_EQ(s.file(), before);
        EXPECT_EQ(small.value("k", withPreferences()), PreferenceValue::string("v"));
    }
}

}  // namespace
}  // namespace karvel
