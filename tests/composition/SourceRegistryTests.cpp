/*
 * Tests SourceRegistry. It keeps one record per source: active version, signing key id, enabled
 * flag, install and update times and latest health report. It stores them as a JSON file with
 * sorted keys, or only in memory when it has no path. The Registry fixture puts the file two
 * directories deep in a temporary directory, drives time with a FixedClock and counts file
 * replacements. reopened builds a second registry over the same file to prove that what was
 * written loads back. The tests cover the first write, re-registration, the 512-source cap,
 * unusable files, records that could not reload, failed writes and in-memory use.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CompositionTesting.h"
#include "PackagingTestSupport.h"
#include "composition/SourceRegistry.h"
#include "composition/SourceRegistryError.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::CountingFileSystem;
using testing::errorOf;
using testing::healthReport;
using testing::registryManifest;
using testing::registryTestDate;
using testing::TemporaryDirectory;

// The file size limit in bytes; the dataTooLarge cases show it is checked against the file's
// length.
constexpr std::int64_t limit = 1'000'000;

struct Registry {
    TemporaryDirectory directory;
    // The nested path means the first write must create state/sources before it can write the
    // file.
    std::string path = directory.file("state/sources/registry.json");
    FixedClock clock{registryTestDate()};
    CountingFileSystem fileSystem;
    // Only this instance writes through the counting file system; reopened uses the constructor
    // without one.
    SourceRegistry registry{path, limit, clock, fileSystem};

    std::string file() const { return testing::readFile(path); }
    /// A second registry over the same file, as the next program run would see it.
    SourceRegistry reopened() { return SourceRegistry(path, limit, clock); }
};

std::vector<std::string> idsOf(const std::vector<RegisteredSource>& records) {
    std::vector<std::string> ids;
    for (const auto& record : records) ids.push_back(record.sourceID);
    return ids;
}

TEST(SourceRegistry, TheFirstRegistrationCreatesTheDirectoriesAndTheFile) {
    Registry r;
    const RegisteredSource record = r.registry.registerSource(registryManifest());
    // Keys are sorted, there is no whitespace and times are written as numbers.
    EXPECT_EQ(r.file(),
              R"({"schemaVersion":1,"sources":{"en.example":{"activeVersion":"1.0.0","installedAt":736257600,)"
              R"("isEnabled":true,"signingKeyID":"k1","sourceID":"en.example","updatedAt":736257600}}})");
    // Install and update times both take the clock's current time on first registration.
    EXPECT_EQ(record, (RegisteredSource{"en.example", {1, 0, 0}, "k1", true, registryTestDate(), registryTestDate(),
                                        std::nullopt}));
    EXPECT_EQ(r.reopened().source("en.example"), record);
}

TEST(SourceRegistry, ReRegisteringKeepsWhatTheRecordKnows) {
    Registry r;
    r.registry.registerSource(registryManifest());
    const auto report = healthReport("en.example", {1, 0, 0}, registryTestDate(5));
    r.registry.recordHealth(report);
    r.registry.setEnabled(false, "en.example");

    r.clock.set(registryTestDate(10));
    const RegisteredSource same = r.registry.registerSource(registryManifest());
    // Re-registering the same manifest keeps the disabled flag, the install time and the health
    // report; only updatedAt moves to the new clock time.
    EXPECT_EQ(same, (RegisteredSource{"en.example", {1, 0, 0}, "k1", false, registryTestDate(), registryTestDate(10),
                                      report}));
    EXPECT_NE(r.file().find(R"("updatedAt":736257610)"), std::string::npos);
    EXPECT_NE(r.file().find(R"("checkedAt":736257605)"), std::string::npos);

    r.clock.set(registryTestDate(20.5));
    // A new version and key replace those fields and drop the health report, which described the
    // old version, while the flag and install time stay.
    const RegisteredSource updated = r.registry.registerSource(registryManifest("en.example", {1, 1, 0}, "k2"));
    EXPECT_EQ(updated, (RegisteredSource{"en.example", {1, 1, 0}, "k2", false, registryTestDate(),
                                         registryTestDate(20.5), std::nullopt}));
    EXPECT_EQ(r.reopened().source("en.example"), updated);
    // The half second from registryTestDate(20.5) survives in the file as a fractional number.
    EXPECT_NE(r.file().find(R"("updatedAt":736257620.5)"), std::string::npos);
}

TEST(SourceRegistry, HoldsAtMost512Sources) {
    // One file of 512 records, written directly: registering them one by one
    // would rewrite a growing file 512 times.
    JSONValue::Object members;
    for (int i = 0; i < 512; ++i) {
        const std::string id = "src" + std::to_string(i);
        members.emplace_back(id, RegisteredSource{id, {1, 0, 0}, "k1", true, registryTestDate(), registryTestDate(),
                                                  std::nullopt}
                                     .toJSON());
    }
    const std::string full = writeJSON(
        JSONValue::object({{"schemaVersion", 1}, {"sources", JSONValue::object(std::move(members))}}),
        {.sortedKeys = true});

    Registry r;
    // The 512 records are written as a file before the registry first reads it.
    r.directory.write("state/sources/registry.json", full);
    // The 513th source is refused before any write: the file is unchanged and no replacement
    // happened.
    EXPECT_EQ(errorOf([&] { r.registry.registerSource(registryManifest("src512")); }), "invalidData");
    EXPECT_EQ(r.registry.allSources().size(), 512u);
    EXPECT_FALSE(r.registry.source("src512"));
    EXPECT_EQ(r.file(), full);
    EXPECT_EQ(r.fileSystem.replacements, 0);
    // At the cap an existing source can still be updated, since the count does not grow.
    r.registry.registerSource(registryManifest("src7", {1, 0, 1}));
    EXPECT_EQ(r.reopened().source("src7")->activeVersion, (SemanticVersion{1, 0, 1}));

    FixedClock clock(registryTestDate());
    // The same cap applies with no file.
    SourceRegistry memory(std::nullopt, limit, clock);
    for (int i = 0; i < 512; ++i) memory.registerSource(registryManifest("src" + std::to_string(i)));
    EXPECT_EQ(errorOf([&] { memory.registerSource(registryManifest("src512")); }), "invalidData");
    EXPECT_EQ(memory.allSources().size(), 512u);
    // Re-registering src0 at the cap succeeds and takes the new version.
    EXPECT_EQ(memory.registerSource(registryManifest("src0", {2, 0, 0})).activeVersion, (SemanticVersion{2, 0, 0}));
}

TEST(SourceRegistry, AFileItCannotUseFailsEveryOperationUntilItIsFixed) {
    const std::string good = R"({"schemaVersion":1,"sources":{"en.example":{"activeVersion":"1.0.0",)"
                             R"("installedAt":736257600,"isEnabled":true,"signingKeyID":"k1",)"
                             R"("sourceID":"en.example","updatedAt":736257600}}})";
    // Replaces the first match only; the EXPECT_NE flags a pattern that no longer matches the good
    // text.
    auto withText = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Inserted into a record whose active version is 1.0.0, so this 0.9.0 report cannot belong to
    // it.
    const std::string health = R"("latestHealth":{"checkedAt":736257600,"checks":[],"sourceID":"en.example",)"
                               R"("sourceVersion":"0.9.0","status":"broken"},)";
    // Twenty spaces of padding keep the JSON valid, so the only fault is size: the case sets the
    // limit one byte under its length.
    const std::string tooLong = good + std::string(20, ' ');

    struct Case {
        const char* name;
        std::function<void(const std::string& path)> place;
        std::string expected;
        // Only the size case overrides this default.
        std::int64_t limit = 1'000'000;
    } cases[] = {
        {"schema 2", [&](auto& p) { testing::writeFile(p, withText(R"("schemaVersion":1)", R"("schemaVersion":2)")); },
         "invalidData"},
        {"capital member name",
         [&](auto& p) {
             // The member name must be lower case, even though the record inside is otherwise
             // unchanged.
             testing::writeFile(p, withText(R"({"en.example":)", R"({"En.example":)"));
         },
         "invalidData"},
        {"source id off its member",
         [&](auto& p) { testing::writeFile(p, withText(R"("sourceID":"en.example")", R"("sourceID":"en.other")")); },
         "invalidData"},
        {"empty key id",
         [&](auto& p) { testing::writeFile(p, withText(R"("signingKeyID":"k1")", R"("signingKeyID":"")")); },
         "invalidData"},
        {"health of another version",
         [&](auto& p) { testing::writeFile(p, withText(R"("isEnabled")", health + R"("isEnabled")")); },
         "invalidData"},
        {"date as text",
         [&](auto& p) {
             // Dates must be numbers; a date written as text is invalid data.
             testing::writeFile(p, withText("736257600,\"isEnabled", R"("2024-05-01T12:00:00Z","isEnabled)"));
         },
         "invalidData"},
        {"not JSON", [&](auto& p) { testing::writeFile(p, "{\"schemaVersion\":1,"); }, "invalidData"},
        {"link to a valid file",
         [&](auto& p) {
             testing::writeFile(p + ".real", good);
             // A symbolic link is refused as not a regular file, even when its target is a good
             // registry.
             ASSERT_EQ(::symlink((p + ".real").c_str(), p.c_str()), 0);
         },
         "fileNotRegular"},
        {"FIFO", [&](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "fileNotRegular"},
        {"directory", [&](auto& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, "fileNotRegular"},
        {"one byte over the limit", [&](auto& p) { testing::writeFile(p, tooLong); },
         "dataTooLarge(actual: " + std::to_string(tooLong.size()) + ", maximum: " +
             std::to_string(tooLong.size() - 1) + ")",
         static_cast<std::int64_t>(tooLong.size()) - 1},
    };
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        const std::string path = directory.file("registry.json");
        c.place(path);
        FixedClock clock(registryTestDate(60));
        SourceRegistry registry(path, c.limit, clock);
        // Every operation, read or write, fails with the same error while the file is bad.
        EXPECT_EQ(errorOf([&] { registry.allSources(); }), c.expected) << c.name;
        EXPECT_EQ(errorOf([&] { registry.source("en.example"); }), c.expected) << c.name;
        EXPECT_EQ(errorOf([&] { registry.registerSource(registryManifest("en.new")); }), c.expected) << c.name;
        EXPECT_EQ(errorOf([&] { registry.remove("en.example"); }), c.expected) << c.name;
        EXPECT_EQ(errorOf([&] { registry.setEnabled(false, "en.example"); }), c.expected) << c.name;
        EXPECT_EQ(errorOf([&] { registry.recordHealth(healthReport("en.example", {1, 0, 0}, registryTestDate())); }),
                  c.expected)
            << c.name;

        // remove_all also clears the directory case; the same registry object then loads the good
        // file, so a failure is not remembered.
        std::filesystem::remove_all(path);
        testing::writeFile(path, good);
        EXPECT_EQ(idsOf(registry.allSources()), std::vector<std::string>{"en.example"}) << c.name;
    }

    // Exactly the limit loads.
    TemporaryDirectory directory;
    // Padding is allowed and the limit is inclusive: a file exactly as long as the limit loads.
    const std::string path = directory.write("registry.json", tooLong);
    FixedClock clock(registryTestDate());
    EXPECT_EQ(SourceRegistry(path, static_cast<std::int64_t>(tooLong.size()), clock).allSources().size(), 1u);
}

TEST(SourceRegistry, RefusesARecordItCouldNotLoadBack) {
    Registry r;
    r.registry.registerSource(registryManifest());
    const std::string before = r.file();
    // An uppercase identifier and an empty key id are both refused, since neither could be loaded
    // back.
    for (const auto& manifest : {registryManifest("Bad.ID"), registryManifest("en.other", {1, 0, 0}, "")}) {
        EXPECT_EQ(errorOf([&] { r.registry.registerSource(manifest); }), "invalidData") << manifest.id;
        EXPECT_EQ(r.file(), before);
        EXPECT_FALSE(r.registry.source(manifest.id));
    }
    // The one replacement is the first registration; the refused records caused no write.
    EXPECT_EQ(r.fileSystem.replacements, 1);
    r.registry.registerSource(registryManifest("en.other"));
    EXPECT_EQ(idsOf(r.reopened().allSources()), (std::vector<std::string>{"en.example", "en.other"}));
}

TEST(SourceRegistry, AFailedWriteChangesNeitherMemoryNorTheFile) {
    {
        TemporaryDirectory directory;
        // "parent" is a regular file, so the registry cannot create a directory there and the
        // first write fails.
        testing::writeFile(directory.file("parent"), "a file");
        FixedClock clock(registryTestDate());
        SourceRegistry registry(directory.file("parent/registry.json"), limit, clock);
        EXPECT_EQ(errorOf([&] { registry.registerSource(registryManifest()); }), "writeFailed");
        // The failed registration is not kept in memory either.
        EXPECT_TRUE(registry.allSources().empty());
        EXPECT_EQ(testing::readFile(directory.file("parent")), "a file");
    }
    {
        Registry r;
        r.registry.registerSource(registryManifest());
        const std::string before = r.file();
        // From here every replacement fails, so setEnabled and remove must throw without changing
        // anything.
        r.fileSystem.failReplacements = true;
        r.clock.set(registryTestDate(10));
        EXPECT_EQ(errorOf([&] { r.registry.setEnabled(false, "en.example"); }), "writeFailed");
        EXPECT_EQ(errorOf([&] { r.registry.remove("en.example"); }), "writeFailed");
        EXPECT_EQ(r.file(), before);
        // The in-memory record keeps its old update time and flag, matching the unchanged file.
        EXPECT_EQ(r.registry.source("en.example")->updatedAt, registryTestDate());
        EXPECT_TRUE(r.registry.source("en.example")->isEnabled);
    }
    {
        Registry r;
        r.registry.registerSource(registryManifest());
        const std::string before = r.file();
        // wide shows how large the file becomes with two records, which is the actual size the
        // error reports.
        Registry wide;
        wide.registry.registerSource(registryManifest());
        wide.registry.registerSource(registryManifest("en.second"));
        // Its limit is the one-record file's length, so adding en.second would exceed it.
        SourceRegistry small(r.path, static_cast<std::int64_t>(before.size()), r.clock);
        const std::string expected = "dataTooLarge(actual: " + std::to_string(wide.file().size()) +
                                     ", maximum: " + std::to_string(before.size()) + ")";
        EXPECT_EQ(errorOf([&] { small.registerSource(registryManifest("en.second")); }), expected);
        EXPECT_EQ(r.file(), before);
        // After the refusal the registry still holds only the one record the file contains.
        EXPECT_EQ(small.allSources().size(), 1u);
    }
}

TEST(SourceRegistry, ChangesRecordsOnlyAsAsked) {
    Registry r;
    for (const char* id : {"fr.b", "en.c", "en.a", "multi.a"}) r.registry.registerSource(registryManifest(id));
    // Records come back sorted by identifier, whatever the registration order.
    EXPECT_EQ(idsOf(r.registry.allSources()), (std::vector<std::string>{"en.a", "en.c", "fr.b", "multi.a"}));
    const int writes = r.fileSystem.replacements;

    // Removing an unknown identifier is not an error and writes nothing.
    r.registry.remove("en.unknown");
    EXPECT_EQ(r.fileSystem.replacements, writes);

    r.registry.setEnabled(false, "en.a");
    r.clock.set(registryTestDate(30));
    const RegisteredSource again = r.registry.setEnabled(false, "en.a");
    // Both setEnabled calls wrote although the flag was already false, and the second moved
    // updatedAt to the new clock time.
    EXPECT_EQ(r.fileSystem.replacements, writes + 2);
    EXPECT_FALSE(again.isEnabled);
    EXPECT_EQ(again.updatedAt, registryTestDate(30));
    EXPECT_EQ(r.reopened().source("en.a"), again);

    r.registry.registerSource(registryManifest("en.c", {1, 1, 0}));
    // en.c is now at 1.1.0, so a report for 1.0.0 is refused as a mismatch.
    EXPECT_EQ(errorOf([&] { r.registry.recordHealth(healthReport("en.c", {1, 0, 0}, registryTestDate())); }),
              "healthReportMismatch");
    EXPECT_EQ(errorOf([&] { r.registry.recordHealth(healthReport("x", {1, 0, 0}, registryTestDate())); }),
              R"(sourceNotRegistered("x"))");
    EXPECT_EQ(errorOf([&] { r.registry.setEnabled(true, "x"); }), R"(sourceNotRegistered("x"))");
    const auto report = healthReport("en.c", {1, 1, 0}, registryTestDate(31));
    // A report for the active version is stored as latestHealth.
    EXPECT_EQ(r.registry.recordHealth(report).latestHealth, report);

    r.registry.remove("en.c");
    EXPECT_EQ(idsOf(r.reopened().allSources()), (std::vector<std::string>{"en.a", "fr.b", "multi.a"}));
}

TEST(SourceRegistry, WithoutALocationKeepsEverythingInMemory) {
    FixedClock clock(registryTestDate());
    // A one-byte limit never gets in the way here, showing that no size check applies without a
    // file.
    SourceRegistry registry(std::nullopt, 1, clock);
    EXPECT_TRUE(registry.allSources().empty());
    registry.registerSource(registryManifest());
    registry.setEnabled(false, "en.example");
    EXPECT_FALSE(registry.source("en.example")->isEnabled);
    registry.remove("en.example");
    EXPECT_TRUE(registry.allSources().empty());
}

}  // namespace
}  // namespace karvel
