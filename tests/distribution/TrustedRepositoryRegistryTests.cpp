/*
 * Exercises the trusted repository registry against a real temporary directory, through a file
 * system wrapper that counts calls and can fail writes. Each registry() call builds a fresh
 * registry on the same path and limit, so a second instance shows only what the first left on
 * disk. A failed or oversized write leaves both memory and file as they were. Loading is checked
 * for refusing a bad file whole, for byte limits, for file kinds and for retrying after a failure,
 * and validate is checked one record rule at a time.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <unistd.h>

#include "EnrollmentTestSupport.h"
#include "distribution/TrustedRepositoryRegistry.h"
#include "distribution/TrustedRepositoryRegistryError.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::failureText;
using testing::url;

/// The real file system, counting what the registry asks of it and failing
/// writes on demand.
class CountingFileSystem final : public FileSystem {
public:
    // Incremented by every overridden call, including a replaceFile that then fails, so a zero
    // count proves the registry never reached the file system.
    int touches = 0;
    // Counts only the replaceFile calls that got past the failure switch and went on to the real
    // file system.
    int writes = 0;
    // When set, replaceFile throws a system FileError with ENOSPC before counting a write or
    // touching the disk, which the registry reports as writeFailed.
    bool failWrites = false;

    bool exists(const std::string& path) override {
        ++touches;
        return FileSystem::exists(path);
    }
    std::optional<FileAttributes> attributes(const std::string& path) override {
        ++touches;
        return FileSystem::attributes(path);
    }
    std::string readRegularFile(const std::string& path, std::int64_t maximumBytes, FileFacts* facts) override {
        ++touches;
        return FileSystem::readRegularFile(path, maximumBytes, facts);
    }
    void createDirectories(const std::string& path) override {
        ++touches;
        FileSystem::createDirectories(path);
    }
    void replaceFile(const std::string& path, std::string_view bytes, bool ownerOnly) override {
        ++touches;
        if (failWrites) throw FileError(FileError::Kind::system, path, ENOSPC);
        ++writes;
        FileSystem::replaceFile(path, bytes, ownerOnly);
    }
};

/// 2024-05-06T07:08:09.750Z
constexpr Date demoEnrollment{1714979289.75};

// The record every test starts from. Its enrolledAt carries a fraction of a second, which only the
// in-memory copy keeps.
TrustedRepositoryRecord demoRecord() {
    return {
        .id = "demo.repo",
        .operatorName = "Demo Operator",
        .indexURL = url("https://repo.example.org/index.json"),
        .allowedDomains = {"repo.example.org"},
        .keyID = "demo-repository-key",
        .keyFingerprint = testing::p1Fingerprint,
        .enrolledAt = demoEnrollment,
        .feedbackURL = std::nullopt,
    };
}

class TrustedRepositoryRegistryTest : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;
    std::string path = directory.file("state/trusted/registry.json");
    CountingFileSystem fileSystem;

    // Each call builds a new registry on the same path, so its records can only come from the
    // file. The default limit is 524,288 bytes (512 KiB), and the size cases test it from both
    // sides.
    TrustedRepositoryRegistry registry(std::int64_t limit = 524'288) { return {path, limit, fileSystem}; }
    void writeRegistryFile(std::string_view contents) { directory.write("state/trusted/registry.json", contents); }
};

TEST_F(TrustedRepositoryRegistryTest, WritesTheDemoRecordAndReadsItBackToWholeSeconds) {
    auto first = registry();
    EXPECT_TRUE(first.allRecords().empty());
    first.add(demoRecord());
    const std::string file = testing::readFile(path);
    // The exact size and digest pin the encoding byte for byte. The size of 321 is also used as a
    // limit later, to show that a file of exactly the limit is read.
    EXPECT_EQ(file.size(), 321u);
    EXPECT_EQ(sha256Hex(file), "3d113efba3abf35a20631ebf09e08a611b3493c4a4eb9722aa3aeae406b7df36");
    // Keys are sorted, records sit in a top-level records array, and the date is written as text.
    EXPECT_EQ(file.substr(0, 70), R"({"records":[{"allowedDomains":["repo.example.org"],"enrolledAt":"2024-)");
    // Slashes inside strings come out escaped as \/ in the written JSON.
    EXPECT_NE(file.find(R"("indexURL":"https:\/\/repo.example.org\/index.json")"), std::string::npos);
    EXPECT_EQ(first.record("demo.repo"), demoRecord());  // memory keeps the fraction

    auto reloaded = registry();
    TrustedRepositoryRecord whole = demoRecord();
    // The file keeps whole seconds only, so the reloaded record differs from demoRecord by the
    // dropped fraction.
    whole.enrolledAt = Date{1714979289};
    EXPECT_EQ(reloaded.allRecords(), std::vector<TrustedRepositoryRecord>{whole});
    // An id that is already present with different contents is refused as a conflict, even when
    // the only difference is a fraction of a second.
    EXPECT_EQ(failureText([&] { reloaded.add(demoRecord()); }), "repositoryConflict(\"demo.repo\")");
    reloaded.add(whole);  // equal: accepted without a write
    // One write in total: the first add wrote, the reload only read, and the equal add wrote
    // nothing.
    EXPECT_EQ(fileSystem.writes, 1);
}

TEST_F(TrustedRepositoryRegistryTest, AddsRemovesAndFindsByKey) {
    auto store = registry();
    TrustedRepositoryRecord second = demoRecord();
    second.id = "another.repo";
    second.feedbackURL = url("mailto:ops@example.org");
    TrustedRepositoryRecord third = demoRecord();
    third.id = "third.repo";
    third.keyID = "other-key";
    store.add(demoRecord());
    store.add(second);
    store.add(third);
    EXPECT_EQ(fileSystem.writes, 3);
    // records(keyID) returns the records with that key in ascending id order and leaves out third,
    // which has another key. The key match is case-sensitive, as the next line shows.
    EXPECT_EQ(store.records("demo-repository-key"), (std::vector<TrustedRepositoryRecord>{second, demoRecord()}));
    EXPECT_EQ(store.records("Demo-repository-key"), std::vector<TrustedRepositoryRecord>{});

    // Removing an unknown id returns nullopt and writes nothing, so the count stays at 3.
    EXPECT_EQ(store.remove("nothing.here"), std::nullopt);
    EXPECT_EQ(fileSystem.writes, 3);
    // A successful remove returns the removed record and rewrites the file.
    EXPECT_EQ(store.remove("demo.repo"), demoRecord());
    EXPECT_EQ(fileSystem.writes, 4);
    EXPECT_EQ(store.record("demo.repo"), std::nullopt);

    auto reloaded = registry();
    ASSERT_EQ(reloaded.allRecords().size(), 2u);
    // After the reload the two remaining records come back ordered by id, and the optional
    // feedback URL survives the round trip.
    EXPECT_EQ(reloaded.allRecords()[0].id, "another.repo");
    EXPECT_EQ(reloaded.allRecords()[0].feedbackURL, url("mailto:ops@example.org"));
}

TEST_F(TrustedRepositoryRegistryTest, AFailedWriteLeavesMemoryAndFileAsTheyWere) {
    auto store = registry();
    store.add(demoRecord());
    const std::string before = testing::readFile(path);
    // From here on, every replaceFile throws before it reaches the disk.
    fileSystem.failWrites = true;
    TrustedRepositoryRecord second = demoRecord();
    second.id = "another.repo";
    // Both add and remove fail with writeFailed, and memory still holds only the first record
    // afterwards, so neither change is applied when its write fails.
    EXPECT_EQ(failureText([&] { store.add(second); }), "writeFailed");
    EXPECT_EQ(failureText([&] { store.remove("demo.repo"); }), "writeFailed");
    EXPECT_EQ(store.allRecords(), std::vector<TrustedRepositoryRecord>{demoRecord()});
    EXPECT_EQ(testing::readFile(path), before);

    // An encoded registry over the limit is not written either.
    fileSystem.failWrites = false;
    // A limit of 321 equals the size of the file written above, so the limit is inclusive. Adding
    // a second record would encode to 614 bytes, so it is refused and nothing is stored.
    auto small = registry(321);
    EXPECT_EQ(small.allRecords().size(), 1u);  // the 321-byte file itself is read
    EXPECT_EQ(failureText([&] { small.add(second); }), "dataTooLarge(actual: 614, maximum: 321)");
    EXPECT_EQ(small.record("another.repo"), std::nullopt);
}

TEST_F(TrustedRepositoryRegistryTest, WithoutAPathNeverTouchesTheFileSystem) {
    // With no path the registry lives in memory only, and the touch count of 0 shows that not even
    // the load reaches the file system.
    TrustedRepositoryRegistry memory(std::nullopt, 1, fileSystem);
    memory.add(demoRecord());  // no write, so no limit to exceed
    EXPECT_EQ(memory.remove("demo.repo"), demoRecord());
    EXPECT_EQ(fileSystem.touches, 0);
}

TEST_F(TrustedRepositoryRegistryTest, RefusesABadFileWholeAndTriesAgainLater) {
    // The record encoded as the registry writes it, with sorted keys, is the building block of
    // every file below.
    const std::string record = writeJSON(demoRecord().toJSON(), {.sortedKeys = true});
    // document wraps the records in the top-level object. schema defaults to 1, the only version
    // these cases accept.
    const auto document = [&](std::string records, std::string schema = "1") {
        return R"({"records":[)" + records + R"(],"schemaVersion":)" + schema + "}";
    };
    std::string upper = record;
    // Turns the first occurrence of that lowercase run to upper case, which validation rejects as
    // invalidRecord rather than invalidData.
    upper.replace(upper.find("21fe"), 4, "21FE");
    struct Case {
        const char* name;
        std::string contents;
        std::string error;
    };
    // An empty error means the load must succeed. A date written with a numeric offset is
    // accepted. Fractional seconds, a duplicate id, a missing or different schema version, broken
    // JSON and a file one byte over the limit each make the whole file refused.
    const std::vector<Case> cases = {
        {"one record", document(record), ""},
        {"offset date", document(record.substr(0, record.find("07:08:09Z")) + "09:08:09+02:00" +
                                 record.substr(record.find("07:08:09Z") + 9)),
         ""},
        {"no records", document(""), ""},
        {"schema 2", document(record, "2"), "invalidData"},
        {"not JSON", "{", "invalidData"},
        {"schemaVersion missing", R"({"records":[]})", "invalidData"},
        {"two records with one identifier", document(record + "," + record), "invalidData"},
        {"fingerprint in upper case", document(upper), "invalidRecord"},
        {"fractional date", document(record.substr(0, record.find("09Z")) + "09.5Z" +
                                     record.substr(record.find("09Z") + 3)),
         "invalidData"},
        {"524,289 bytes", std::string(524'289, ' '), "dataTooLarge(actual: 524289, maximum: 524288)"},
    };
    for (const auto& c : cases) {
        writeRegistryFile(c.contents);
        auto store = registry();
        // A new registry per case forces a fresh load of the file just written.
        EXPECT_EQ(failureText([&] { store.allRecords(); }), c.error) << c.name;
    }

    // A file of exactly the limit is read.
    std::string padded = document(record);
    // Pads with spaces to exactly 524,288 bytes, the default limit, which must still load.
    padded.append(524'288 - padded.size(), ' ');
    writeRegistryFile(padded);
    EXPECT_EQ(registry().allRecords().size(), 1u);

    // A failed load is tried again on the next call.
    writeRegistryFile("{");
    auto store = registry();
    EXPECT_EQ(failureText([&] { store.record("demo.repo"); }), "invalidData");
    writeRegistryFile(document(record));
    // The same instance reads the file again, because the failed load was not remembered.
    EXPECT_TRUE(store.record("demo.repo"));
}

TEST_F(TrustedRepositoryRegistryTest, FileKinds) {
    const std::string target = directory.write("target.json", R"({"records":[],"schemaVersion":1})");
    ::unlink(path.c_str());
    // Puts a file into the state/trusted directory so that the directory exists for the link made
    // next.
    directory.write("state/trusted/x", "");
    // A symbolic link to a valid registry file is still refused: the path itself must be a regular
    // file.
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    EXPECT_EQ(failureText([&] { registry().allRecords(); }), "fileNotRegular");

    ::unlink(path.c_str());
    ASSERT_EQ(::symlink(directory.file("nothing").c_str(), path.c_str()), 0);
    EXPECT_EQ(registry().allRecords(), std::vector<TrustedRepositoryRecord>{});  // a dangling link is no file

    ::unlink(path.c_str());
    // A directory in place of the file is refused the same way as a link.
    karvel::createDirectories(path);
    EXPECT_EQ(failureText([&] { registry().allRecords(); }), "fileNotRegular");
}

TEST(TrustedRepositoryRegistryValidate, RecordRules) {
    // with copies demoRecord and applies one change, so each case differs from a valid record in a
    // single field.
    const auto with = [](const std::function<void(TrustedRepositoryRecord&)>& change) {
        TrustedRepositoryRecord record = demoRecord();
        change(record);
        return record;
    };
    struct Case {
        const char* name;
        TrustedRepositoryRecord record;
        bool valid;
    };
    // The operator name limit is counted in bytes: 126 or 127 letters plus the two-byte UTF-8 é
    // give 128 bytes (accepted) and 129 bytes (refused). Names must be non-empty, with no tab, no
    // format character and no trailing space. Domains must be non-empty and strictly ascending,
    // the fingerprint must keep its full length, the index must use https, and the key id may not
    // start with a hyphen.
    const std::vector<Case> cases = {
        {"demo", demoRecord(), true},
        {"operator name of 128 bytes", with([](auto& r) { r.operatorName = std::string(126, 'o') + "é"; }), true},
        {"operator name of 129 bytes", with([](auto& r) { r.operatorName = std::string(127, 'o') + "é"; }), false},
        {"trailing space", with([](auto& r) { r.operatorName = "Demo "; }), false},
        {"tab inside", with([](auto& r) { r.operatorName = "Demo\tOperator"; }), false},
        {"format character inside", with([](auto& r) { r.operatorName = "Demo\u200eOperator"; }), false},
        {"no-break space at the end", with([](auto& r) { r.operatorName = "Demo\u00a0"; }), false},
        {"empty operator name", with([](auto& r) { r.operatorName = ""; }), false},
        {"domains descending", with([](auto& r) { r.allowedDomains = {"repo.example.org", "example.org"}; }), false},
        {"domain twice", with([](auto& r) { r.allowedDomains = {"repo.example.org", "repo.example.org"}; }), false},
        {"domains ascending", with([](auto& r) { r.allowedDomains = {"example.org", "repo.example.org"}; }), true},
        {"no domains", with([](auto& r) { r.allowedDomains = {}; }), false},
        {"short fingerprint", with([](auto& r) { r.keyFingerprint.pop_back(); }), false},
        {"http index", with([](auto& r) { r.indexURL = url("http://repo.example.org/index.json"); }), false},
        {"bad key identifier", with([](auto& r) { r.keyID = "-bad"; }), false},
    };
    for (const auto& c : cases) {
        // validate is static and reports any broken rule as invalidRecord; an empty failure text
        // means the record passed.
        EXPECT_EQ(failureText([&] { TrustedRepositoryRegistry::validate(c.record); }), c.valid ? "" : "invalidRecord")
            << c.name;
    }
}

}  // namespace
}  // namespace karvel
