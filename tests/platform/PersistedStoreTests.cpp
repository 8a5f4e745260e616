/*
 * Checks PersistedStore<Numbers>, which keeps a list of numbers in a JSON file under the "numbers"
 * key. The Format built by numbersFormat turns each PersistedStoreFailure into a StoreError whose
 * text is "store " plus the failure's description. Each test builds a store on a path in a
 * temporary directory, calls entries() and replace(), and compares the text that outcome captures
 * and the file left on disk. A FileSystem whose reads always fail lets the read-failure rules be
 * checked without a broken disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/JSONEncoding.h"
#include "platform/PersistedStore.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using Numbers = std::vector<double>;

/// Fails every read of a file with an I/O error, as a failing disk would.
class FailingReads final : public FileSystem {
public:
    // Ignores the size limit and the facts out-parameter and throws a system FileError with EIO,
    // so the store sees a failure that carries the path.
    std::string readRegularFile(const std::string& path, std::int64_t, FileFacts*) override {
        throw FileError(FileError::Kind::system, path, EIO);
    }
};

/// A store of at most three numbers under "numbers"; its own error is the
/// failure's description with a prefix.
struct StoreError : Error {
    std::string text;
    explicit StoreError(std::string text) : text(std::move(text)) {}
    std::string description() const override { return text; }
};

// The count limit accepts at most three entries, so four entries fail with invalidData on load and
// on write. Callers that pass only collectionKey leave the encoding and read failure rules at
// their defaults.
PersistedStore<Numbers>::Format numbersFormat(PersistedStoreFile::Rules rules = {.collectionKey = "numbers"}) {
    return {.rules = std::move(rules),
            .decode = [](const JSONField& field) { return field.list<double>(&JSONField::number); },
            .encode = [](const Numbers& numbers) { return encodeList(numbers, [](double n) { return JSONValue(n); }); },
            .withinCountLimit = [](const Numbers& numbers) { return numbers.size() <= 3; },
            .raise = [](const PersistedStoreFailure& failure) { throw StoreError("store " + failure.description()); }};
}

// Returns "ok" or the description of the Error the action throws. Only Error subclasses are
// caught, so any other exception fails the test itself.
std::string outcome(const std::function<void()>& run) {
    try {
        run();
    } catch (const Error& error) {
        return error.description();
    }
    return "ok";
}

// The missing parent directories a/b are created by the first write, and a second store on the
// same path reads back the same entries.
TEST(PersistedStore, WritesOneSortedCompactObjectAndReadsItBack) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("a/b/numbers.json");
    PersistedStore<Numbers> store(path, 100, numbersFormat());
    EXPECT_TRUE(store.entries().empty());
    store.replace({1, 2.5});
    // Keys come out in sorted order with no spaces, schemaVersion 1 is written beside the
    // collection, and the whole number 1 is written without a fraction.
    EXPECT_EQ(testing::readFile(path), R"({"numbers":[1,2.5],"schemaVersion":1})");
    PersistedStore<Numbers> again(path, 100, numbersFormat());
    EXPECT_EQ(again.entries(), (Numbers{1, 2.5}));
}

// Each case sets an optional starting file, the rules and the file system, then checks the outcome
// of one load and one write. It also checks that the file still holds its starting text.
TEST(PersistedStore, AppliesTheRulesEachStoreShares) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::string file;  // empty: none
        PersistedStoreFile::Rules rules;
        bool failingReads;
        Numbers change;
        std::string load, write;
    } cases[] = {
        {"too many on load", R"({"numbers":[1,2,3,4],"schemaVersion":1})", {.collectionKey = "numbers"}, false, {},
         "store invalidData", "store invalidData"},
        {"collection missing", R"({"schemaVersion":1})", {.collectionKey = "numbers"}, false, {},
         "store invalidData", "store invalidData"},
        {"too many on write", "", {.collectionKey = "numbers"}, false, {1, 2, 3, 4}, "ok", "store invalidData"},
        {"not encodable", "", {.collectionKey = "numbers"}, false, {nan}, "ok", "store invalidData"},
        {"not encodable, called a write failure", "",
         {.collectionKey = "numbers", .encodingFailure = PersistedStoreFile::EncodingFailure::writeFailed}, false,
         {nan}, "ok", "store writeFailed"},
        {"unreadable", "{}", {.collectionKey = "numbers"}, true, {}, "store invalidData", "store invalidData"},
        {"unreadable, passed on", "{}",
         {.collectionKey = "numbers", .readFailure = PersistedStoreFile::ReadFailure::passedOn}, true, {},
         ": Input/output error", ": Input/output error"},
    };
    for (const auto& c : cases) {
        testing::TemporaryDirectory directory;
        const std::string path = directory.file("numbers.json");
        if (!c.file.empty()) testing::writeFile(path, c.file);
        FailingReads failing;
        PersistedStore<Numbers> store(path, 100, numbersFormat(c.rules),
                                      c.failingReads ? static_cast<FileSystem&>(failing) : systemFileSystem());
        // A read failure passed on names the file.
        const auto expected = [&](std::string text) { return text.starts_with(":") ? path + text : text; };
        EXPECT_EQ(outcome([&] { store.entries(); }), expected(c.load)) << c.name;
        // In the load-failure cases the change is empty and within the limit, yet the write still
        // fails the same way as the load.
        EXPECT_EQ(outcome([&] { store.replace(c.change); }), expected(c.write)) << c.name;
        // A missing file compares as "", so the cases that start with no file also prove that a
        // failed write leaves no file behind.
        EXPECT_EQ(fileKind(path) == FileKind::missing ? "" : testing::readFile(path), c.file) << c.name;
    }
}

// With no location the store writes nothing. Yet replace still applies the three-entry limit, and
// a rejected replace keeps the entries that were there before.
TEST(PersistedStore, WithoutALocationOnlyTheCountLimitApplies) {
    PersistedStore<Numbers> store(std::nullopt, 1, numbersFormat());
    store.replace({1, 2, 3});
    EXPECT_EQ(store.entries(), (Numbers{1, 2, 3}));
    EXPECT_EQ(outcome([&] { store.replace({1, 2, 3, 4}); }), "store invalidData");
    EXPECT_EQ(store.entries(), (Numbers{1, 2, 3}));
}

}  // namespace
}  // namespace karvel
