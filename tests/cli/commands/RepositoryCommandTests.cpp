/*
 * Checks the repository command, which reads one index file and reports either "valid repository
 * vN: K entries" with status 0 or a single error line with status 1. checkIndexText writes raw
 * text to a temporary file and runs the command in process. checkIndex first encodes a
 * SourceRepositoryIndex, so failure cases can start from one valid entry and break a single field.
 * Limits are probed from both sides: 5000 entries are accepted and 5001 refused, and a 128-byte
 * identifier is accepted while 129 bytes are refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "cli/CommandHarness.h"
#include "packaging/RepositoryIndexTestSupport.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::indexOf;
using testing::runKarvel;
using testing::TemporaryDirectory;
using testing::url;
using testing::validEntry;

testing::CommandRun checkIndexText(const std::string& text) {
    TemporaryDirectory directory;
    // The temporary directory outlives the command run, which finishes before this returns.
    return testing::runCommand({"repository", directory.write("idx.json", text)});
}

testing::CommandRun checkIndex(const SourceRepositoryIndex& index) {
    return checkIndexText(index.encoded());
}

std::vector<SourceRepositoryEntry> manyEntries(int count) {
    std::vector<SourceRepositoryEntry> entries;
    entries.reserve(count);
    // The identifiers s0.example, s1.example and so on are all distinct, so large lists never trip
    // the duplicate rule.
    for (int i = 0; i < count; ++i) entries.push_back(validEntry("s" + std::to_string(i) + ".example"));
    return entries;
}

TEST(RepositoryCommand, ConfirmsValidIndexes) {
    struct Case {
        const char* name;
        std::string text;
        std::string out;
    };
    // One identifier in two versions is valid, so duplicates are detected by identifier and
    // version together.
    auto twoVersions = indexOf({validEntry("dev.example.src", {1, 0, 0}), validEntry("dev.example.src", {1, 1, 0})});
    auto upperCaseURL = indexOf({validEntry()});
    // Upper-case scheme and host are accepted, while the http and user-info cases below are
    // refused.
    upperCaseURL.entries[0].packageURL = url("HTTPS://CDN.Example.com/p");
    // Two entries may share one key id when the key bytes are the same; the "conflicting keys"
    // case below changes the bytes.
    auto sharedKey = indexOf({validEntry(), validEntry("other.src")});
    // 60 + 1 + 67 = 128 bytes, the longest identifier accepted; the 129-byte case below is
    // refused.
    auto longest = indexOf({validEntry(std::string(60, 'a') + "." + std::string(67, 'b'))});
    std::vector<Case> cases = {
        {"empty v1", R"({"schemaVersion":1,"generatedAt":"2024-05-06T07:08:09Z","entries":[]})",
         "valid repository v1: 0 entries\n"},
        {"fixture v2", testing::readFile(testing::fixturePath("packaging/index-v2.json")),
         "valid repository v2: 1 entries\n"},
        {"5000 entries", indexOf(manyEntries(5000)).encoded(), "valid repository v2: 5000 entries\n"},
        {"same source in two versions", twoVersions.encoded(), "valid repository v2: 2 entries\n"},
        {"upper-case scheme and host", upperCaseURL.encoded(), "valid repository v2: 1 entries\n"},
        {"one key shared by two entries", sharedKey.encoded(), "valid repository v2: 2 entries\n"},
        {"identifier of 128 bytes", longest.encoded(), "valid repository v2: 1 entries\n"},
        {"offset date",
         R"({"schemaVersion":2,"generatedAt":"2024-05-06T09:08:09+02:00","entries":[]})",
         "valid repository v2: 0 entries\n"},
    };
    for (const auto& c : cases) {
        auto result = checkIndexText(c.text);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
    }
}

TEST(RepositoryCommand, ReportsTheFirstBrokenRule) {
    using Change = std::function<void(SourceRepositoryIndex&)>;
    // entry wraps a change to the whole index, while first applies a change to entries[0] only.
    auto entry = [](Change change) { return change; };
    auto first = [](std::function<void(SourceRepositoryEntry&)> change) {
        return Change([change](SourceRepositoryIndex& index) { change(index.entries.at(0)); });
    };
    struct Case {
        const char* name;
        Change change;
        std::string err;
    };
    std::vector<Case> cases = {
        {"schema 3 with 5001 entries",
         entry([](auto& i) {
             // Both the schema and the entry count are wrong, and the schema error is reported, so
             // the schema is checked before the count.
             i.schemaVersion = 3;
             i.entries = manyEntries(5001);
         }),
         "error: unsupportedSchema(3)\n"},
        {"schema 0", entry([](auto& i) { i.schemaVersion = 0; }), "error: unsupportedSchema(0)\n"},
        {"5001 entries", entry([](auto& i) { i.entries = manyEntries(5001); }),
         "error: tooManyEntries(maximum: 5000)\n"},
        {"duplicate, the second over http",
         entry([](auto& i) {
             // The copy is both a duplicate and over http, and the duplicate is reported, so it is
             // found before that entry's URL is checked.
             auto second = validEntry();
             second.packageURL = url("http://cdn.example.com/p.mangasource");
             i.entries.push_back(second);
         }),
         "error: duplicateSourceVersion(\"dev.example.src\", 1.0.0)\n"},
        {"upper-case identifier", first([](auto& e) { e.sourceID = "Dev.Example"; }),
         "error: invalidSourceID(\"Dev.Example\")\n"},
        {"double separator", first([](auto& e) { e.sourceID = "a..b"; }), "error: invalidSourceID(\"a..b\")\n"},
        {"separator at the end", first([](auto& e) { e.sourceID = "a-"; }), "error: invalidSourceID(\"a-\")\n"},
        {"129 bytes", first([](auto& e) { e.sourceID = std::string(129, 'a'); }),
         "error: invalidSourceID(\"" + std::string(129, 'a') + "\")\n"},
        {"http", first([](auto& e) { e.packageURL = url("http://cdn.example.com/p.mangasource"); }),
         "error: insecurePackageURL(\"http://cdn.example.com/p.mangasource\")\n"},
        {"user info", first([](auto& e) { e.packageURL = url("https://u:p@cdn.example.com/p"); }),
         "error: insecurePackageURL(\"https://u:p@cdn.example.com/p\")\n"},
        {"fragment", first([](auto& e) { e.packageURL = url("https://cdn.example.com/p#f"); }),
         "error: insecurePackageURL(\"https://cdn.example.com/p#f\")\n"},
        {"no host", first([](auto& e) { e.packageURL = url("https:/p.mangasource"); }),
         "error: insecurePackageURL(\"https:/p.mangasource\")\n"},
        {"IPv4 host", first([](auto& e) { e.packageURL = url("https://192.168.0.1/p.mangasource"); }),
         "error: invalidPackageDomain(\"https://192.168.0.1/p.mangasource\")\n"},
        {"local host", first([](auto& e) { e.packageURL = url("https://printer.local/p"); }),
         "error: invalidPackageDomain(\"https://printer.local/p\")\n"},
        {"upper-case hash",
         first([](auto& e) {
             // Only the case of the hash letters changes, and that alone makes the hash invalid.
             for (auto& c : e.integrityHash) c = static_cast<char>(::toupper(c));
         }),
         "error: invalidIntegrityHash(\"dev.example.src\")\n"},
        {"empty key id", first([](auto& e) { e.signingKeyID = ""; }),
         "error: missingSigningKeyID(\"dev.example.src\")\n"},
        {"31-byte key", first([](auto& e) { e.signingPublicKey = Bytes(31, 'k'); }),
         "error: invalidSigningPublicKey(\"dev.example.src\")\n"},
        {"conflicting keys",
         entry([](auto& i) {
             auto second = validEntry("other.src");
             // Same key id as validEntry's ("pub-1", per the message), different key bytes.
             second.signingPublicKey = Bytes(32, 'z');
             i.entries.push_back(second);
         }),
         "error: conflictingSigningPublicKey(\"pub-1\")\n"},
        {"schema 2 without summary", first([](auto& e) { e.summary.reset(); }),
         "error: missingSummary(\"dev.example.src\")\n"},
        {"schema 1 with one", entry([](auto& i) { i.schemaVersion = 1; }),
         "error: unexpectedSummary(\"dev.example.src\")\n"},
        {"native summary with empty name",
         first([](auto& e) {
             // Both the implementation and the name are wrong, and the implementation is reported,
             // so it is checked first.
             e.summary->implementation = SourceImplementation::native;
             e.summary->name = "";
         }),
         "error: unsupportedExternalImplementation(\"dev.example.src\", SourceAPI.SourceImplementation.native)\n"},
        {"empty name", first([](auto& e) { e.summary->name = ""; }),
         "error: invalidSummary(\"dev.example.src\", SourceAPI.ManifestValidationError.invalidName)\n"},
        {"http home page", first([](auto& e) { e.summary->homepageURL = url("http://example.com"); }),
         "error: invalidSummary(\"dev.example.src\", "
         "SourceAPI.ManifestValidationError.insecureURL(\"http://example.com\"))\n"},
    };
    for (const auto& c : cases) {
        // A fresh one-entry index for each case, so no change carries over.
        auto index = indexOf({validEntry()});
        c.change(index);
        auto result = checkIndex(index);
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

TEST(RepositoryCommand, DatesMustBeWholeSecondsWithAZone) {
    // One date has a fraction of a second and the other has no zone; JSON decoding refuses both.
    for (const char* date : {"2024-05-06T07:08:09.5Z", "2024-05-06T07:08:09"}) {
        auto result = checkIndexText(std::string(R"({"schemaVersion":1,"generatedAt":")") + date +
                                     R"(","entries":[]})");
        EXPECT_EQ(result.err,
                  "error: JSON decoding failed at generatedAt: Expected date string to be ISO8601-formatted.\n")
            << date;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 1);
    }
}

// The file faults (devices, FIFOs, links, directories, the size limit) are in
// InputFileFaultTests.
TEST(RepositoryCommand, TakesExactlyOneArgument) {
    // Tries no argument and then two; both print the usage text.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"repository"}, {"repository", "a", "b"}}) {
        auto result = runKarvel(arguments);
        // rfind with position 0 tests whether err starts with the usage prefix.
        EXPECT_EQ(result.err.rfind("error: usage: karvel ", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 1);
    }
}

}  // namespace
}  // namespace karvel
