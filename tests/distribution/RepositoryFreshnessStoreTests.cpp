/*
 * Checks a store that keeps, per repository identifier, the newest index it has accepted: its
 * generation time, its digest and when it was first observed. The store refuses rollback,
 * equivocation and indexes generated too far in the future, and it saves its records as compact
 * JSON when it has a path. The Store fixture puts the file in nested folders under a temporary
 * directory, with a 65,536-byte file limit and 300 seconds of allowed skew. reopened builds a
 * second store on the same path to prove what was written. Several tests overwrite the file
 * between calls to show when the store reads or writes it, and every refused call must leave both
 * file and memory unchanged.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "PackagingTestSupport.h"
#include "distribution/RepositoryFreshnessError.h"
#include "distribution/RepositoryFreshnessStore.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::TemporaryDirectory;

// 64 lower-case hex digits, the digest form the store accepts; digestB differs only so that a
// second index can be told apart.
const std::string digestA(64, 'a');
const std::string digestB(64, 'b');
// Used both as generation time and as observation time.
constexpr double t0 = 737'000'000;
// Largest accepted file size in bytes.
constexpr std::int64_t limit = 65'536;

// Same pattern as the importer helper; the returned writeFailed is only a placeholder after a
// recorded failure.
RepositoryFreshnessError errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const RepositoryFreshnessError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a RepositoryFreshnessError";
    return RepositoryFreshnessError::writeFailed();
}

struct Store {
    TemporaryDirectory directory;
    // The test never creates these folders; the first write succeeding shows the store creates
    // them.
    static constexpr const char* name = "state/freshness/records.json";
    std::string path = directory.file(name);
    // The arguments are the path, the byte limit and the allowed skew in seconds; the skew tests
    // below show what the third value controls.
    RepositoryFreshnessStore store{path, limit, 300};

    std::string file() const { return testing::readFile(path); }
    // Builds a new store on the same path, so records can only come back by being read from the
    // file.
    RepositoryFreshnessStore reopened() const { return RepositoryFreshnessStore(path, limit, 300); }
};

// Writes records before schemaVersion with no spaces, matching the form the store writes itself.
std::string fileWith(std::string_view records, int schemaVersion = 1) {
    return R"({"records":)" + std::string(records) + R"(,"schemaVersion":)" + std::to_string(schemaVersion) + "}";
}

// The member name and repositoryID are separate arguments so a test can make them disagree.
// Generation time is 1 and observation time is 2.
std::string recordJSON(std::string_view name, std::string_view id, std::string_view digest) {
    return "{\"" + std::string(name) + R"(":{"indexDigest":")" + std::string(digest) +
           R"(","latestGeneratedAt":1,"observedAt":2,"repositoryID":")" + std::string(id) + "\"}}";
}

TEST(RepositoryFreshnessStore, TheFirstIndexIsWrittenAndReadsBackBitForBit) {
    Store s;
    s.store.validateAndRecord("demo.repo", t0, digestA, 737'000'000.123456);
    // Keys are sorted with no whitespace. The whole-second time is written without a fraction, and
    // the observation time keeps all six decimal places.
    EXPECT_EQ(s.file(), R"({"records":{"demo.repo":{"indexDigest":")" + digestA +
                            R"(","latestGeneratedAt":737000000,"observedAt":737000000.123456,)"
                            R"("repositoryID":"demo.repo"}},"schemaVersion":1})");
    const auto record = s.reopened().record("demo.repo");
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (RepositoryFreshnessRecord{"demo.repo", t0, digestA, 737'000'000.123456}));
    // Comparing the bit patterns proves the double survives the text round trip exactly, not
    // merely within a tolerance.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(record->observedAt), std::bit_cast<std::uint64_t>(737'000'000.123456));
}

TEST(RepositoryFreshnessStore, WithoutALocationRecordsLiveInMemory) {
    // With no path, records are kept only in memory. A skew of 0 allows no future generation
    // times.
    RepositoryFreshnessStore store(std::nullopt, limit, 0);
    store.validateAndRecord("demo.repo", t0, digestA, t0);
    EXPECT_EQ(store.record("demo.repo"), (RepositoryFreshnessRecord{"demo.repo", t0, digestA, t0}));
    // A generation time one second lower for a known repository counts as rollback even though the
    // digest is the same.
    EXPECT_EQ(errorOf([&] { store.validateAndRecord("demo.repo", t0 - 1, digestA, t0); }),
              RepositoryFreshnessError::rollbackDetected("demo.repo"));
}

TEST(RepositoryFreshnessStore, TheSameIndexAgainWritesNothingAndKeepsTheFirstObservation) {
    Store s;
    s.store.validateAndRecord("demo.repo", t0, digestA, t0 + 1);
    // Anything written now would replace this marker.
    s.directory.write(Store::name, "marker");
    s.store.validateAndRecord("demo.repo", t0, digestA, t0 + 50);
    // Nothing was written. The record below also comes from memory, since rereading "marker" would
    // fail as invalid data.
    EXPECT_EQ(s.file(), "marker");
    EXPECT_EQ(s.store.record("demo.repo")->observedAt, t0 + 1);
}

TEST(RepositoryFreshnessStore, ANewerIndexReplacesTheRecord) {
    Store s;
    s.store.validateAndRecord("demo.repo", t0, digestA, t0);
    s.store.validateAndRecord("demo.repo", t0 + 10, digestB, t0 + 20);
    EXPECT_EQ(s.reopened().record("demo.repo"), (RepositoryFreshnessRecord{"demo.repo", t0 + 10, digestB, t0 + 20}));
}

TEST(RepositoryFreshnessStore, RefusedIndexesLeaveTheRecordAsItWas) {
    struct Case {
        const char* name;
        std::string repositoryID;
        double generatedAt;
        std::string digest;
        double observedAt;
        RepositoryFreshnessError expected;
    };
    // Cases: the same generation time with another digest is equivocation; half a second earlier
    // is rollback; 300.001 seconds after the observation exceeds the 300-second skew. A badly
    // formed digest is reported as invalidRepositoryID, just like a badly formed identifier.
    const Case cases[] = {
        {"equivocation", "demo.repo", t0, digestB, t0 + 5, RepositoryFreshnessError::equivocationDetected("demo.repo")},
        {"rollback", "demo.repo", t0 - 0.5, digestB, t0 + 5, RepositoryFreshnessError::rollbackDetected("demo.repo")},
        {"past the skew", "demo.repo", t0 + 300.001, digestB, t0, RepositoryFreshnessError::generatedInFuture("demo.repo")},
        {"upper-case digest", "demo.repo", t0 + 1, std::string(64, 'A'), t0 + 5,
         RepositoryFreshnessError::invalidRepositoryID()},
        {"63-digit digest", "demo.repo", t0 + 1, std::string(63, 'a'), t0 + 5,
         RepositoryFreshnessError::invalidRepositoryID()},
        {"upper-case identifier", "Demo.repo", t0 + 1, digestB, t0 + 5, RepositoryFreshnessError::invalidRepositoryID()},
        {"two dots", "demo..repo", t0 + 1, digestB, t0 + 5, RepositoryFreshnessError::invalidRepositoryID()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        s.store.validateAndRecord("demo.repo", t0, digestA, t0);
        const std::string before = s.file();
        EXPECT_EQ(errorOf([&] { s.store.validateAndRecord(c.repositoryID, c.generatedAt, c.digest, c.observedAt); }),
                  c.expected);
        // Refusal leaves the file byte-for-byte as it was.
        EXPECT_EQ(s.file(), before);
        EXPECT_EQ(s.store.record("demo.repo"), (RepositoryFreshnessRecord{"demo.repo", t0, digestA, t0}));
    }
}

TEST(RepositoryFreshnessStore, TheSkewIsMeasuredFromTheObservationAndEqualPasses) {
    RepositoryFreshnessStore skewed(std::nullopt, limit, 300);
    // Exactly 300 seconds ahead of the observation passes.
    skewed.validateAndRecord("demo.repo", t0 + 300, digestA, t0);
    RepositoryFreshnessStore strict(std::nullopt, limit, 0);
    strict.validateAndRecord("demo.repo", t0, digestA, t0);
    // The smallest double above t0 is already in the future when the skew is 0.
    EXPECT_EQ(errorOf([&] { strict.validateAndRecord("other.repo", std::nextafter(t0, t0 + 1), digestA, t0); }),
              RepositoryFreshnessError::generatedInFuture("other.repo"));
}

TEST(RepositoryFreshnessStore, HoldsAtMost128Repositories) {
    Store s;
    // 128 distinct repositories fill the store. A 129th is refused as invalidData without touching
    // the file, while updating an existing record still succeeds.
    for (int i = 0; i < 128; ++i) s.store.validateAndRecord("repo" + std::to_string(i), t0, digestA, t0);
    const std::string before = s.file();
    EXPECT_EQ(errorOf([&] { s.store.validateAndRecord("repo128", t0, digestA, t0); }),
              RepositoryFreshnessError::invalidData());
    EXPECT_EQ(s.file(), before);
    EXPECT_FALSE(s.store.record("repo128"));
    s.store.validateAndRecord("repo7", t0 + 1, digestB, t0 + 1);
    EXPECT_EQ(s.reopened().record("repo7")->indexDigest, digestB);
}

TEST(RepositoryFreshnessStore, ALinkAtThePathFailsEveryCall) {
    Store s;
    const std::string target = s.directory.write("target.json", fileWith("{}"));
    std::filesystem::create_directories(std::filesystem::path(s.path).parent_path());
    // The path becomes a symbolic link to a valid file. The store refuses it as fileNotRegular
    // instead of following it.
    ASSERT_EQ(::symlink(target.c_str(), s.path.c_str()), 0);
    // The second round shows the refusal repeats; the first failure leaves no loaded state behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(errorOf([&] { s.store.validateAndRecord("demo.repo", t0, digestA, t0); }),
                  RepositoryFreshnessError::fileNotRegular());
        EXPECT_EQ(errorOf([&] { s.store.record("demo.repo"); }), RepositoryFreshnessError::fileNotRegular());
    }
}

TEST(RepositoryFreshnessStore, RefusesFilesItCannotTrustWhole) {
    struct Case {
        const char* name;
        std::string contents;
        RepositoryFreshnessError expected;
    };
    // The minimal file padded with trailing spaces to exactly limit + 1 bytes.
    const std::string oversize = fileWith("{}") + std::string(limit - fileWith("{}").size() + 1, ' ');
    // Every case is refused by both record and validateAndRecord with the same error. Only the
    // oversize case is reported as dataTooLarge; mismatched names, schema 2, an upper-case digest,
    // a bad identifier, a time given as text and broken JSON are all invalidData.
    const Case cases[] = {
        {"one byte over the limit", oversize, RepositoryFreshnessError::dataTooLarge(limit + 1, limit)},
        {"member name differs", fileWith(recordJSON("demo.repo", "other.repo", digestA)),
         RepositoryFreshnessError::invalidData()},
        {"schema version 2", fileWith("{}", 2), RepositoryFreshnessError::invalidData()},
        {"upper-case digest", fileWith(recordJSON("demo.repo", "demo.repo", std::string(64, 'F'))),
         RepositoryFreshnessError::invalidData()},
        {"bad identifier", fileWith(recordJSON("Demo", "Demo", digestA)), RepositoryFreshnessError::invalidData()},
        {"date as text", R"({"records":{"demo.repo":{"indexDigest":")" + digestA +
                             R"(","latestGeneratedAt":"1","observedAt":2,"repositoryID":"demo.repo"}},"schemaVersion":1})",
         RepositoryFreshnessError::invalidData()},
        {"not JSON", "{", RepositoryFreshnessError::invalidData()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        s.directory.write(Store::name, c.contents);
        EXPECT_EQ(errorOf([&] { s.store.record("demo.repo"); }), c.expected);
        EXPECT_EQ(errorOf([&] { s.store.validateAndRecord("demo.repo", t0, digestA, t0); }), c.expected);
        // A refused file is never rewritten.
        EXPECT_EQ(s.file(), c.contents);
    }
}

TEST(RepositoryFreshnessStore, AFileOfExactlyTheLimitLoads) {
    Store s;
    const std::string contents = fileWith(recordJSON("demo.repo", "demo.repo", digestA));
    // Padding to exactly 65,536 bytes with trailing spaces still loads, so the limit is inclusive.
    s.directory.write(Store::name, contents + std::string(limit - contents.size(), ' '));
    EXPECT_EQ(s.store.record("demo.repo"), (RepositoryFreshnessRecord{"demo.repo", 1, digestA, 2}));
    EXPECT_FALSE(s.store.record("other.repo"));
    // For record, a malformed identifier gives no result rather than an error.
    EXPECT_FALSE(s.store.record("Not An ID"));
}

TEST(RepositoryFreshnessStore, AFailedWriteKeepsMemoryAsItWas) {
    Store s;
    // A regular file named "state" blocks creation of the directory, so the write fails.
    s.directory.write("state", "a file where the directory belongs");
    EXPECT_EQ(errorOf([&] { s.store.validateAndRecord("demo.repo", t0, digestA, t0); }),
              RepositoryFreshnessError::writeFailed());
    // A failed write adds nothing to memory either.
    EXPECT_FALSE(s.store.record("demo.repo"));
}

TEST(RepositoryFreshnessStore, RefusesImpossibleLimits) {
    // A NaN or negative skew and a zero byte limit are refused at construction; a limit of 1 is
    // accepted.
    EXPECT_THROW(RepositoryFreshnessStore(std::nullopt, limit, std::nan("")), std::invalid_argument);
    EXPECT_THROW(RepositoryFreshnessStore(std::nullopt, limit, -1), std::invalid_argument);
    EXPECT_THROW(RepositoryFreshnessStore(std::nullopt, 0, 0), std::invalid_argument);
    EXPECT_NO_THROW(RepositoryFreshnessStore(std::nullopt, 1, 0));
}

TEST(RepositoryFreshnessError, Descriptions) {
    EXPECT_EQ(RepositoryFreshnessError::rollbackDetected("demo.repo").description(),
              R"(rollbackDetected(repositoryID: "demo.repo"))");
    EXPECT_EQ(RepositoryFreshnessError::dataTooLarge(2, 1).description(), "dataTooLarge(actual: 2, maximum: 1)");
    EXPECT_EQ(RepositoryFreshnessError::invalidRepositoryID().description(), "invalidRepositoryID");
}

}  // namespace
}  // namespace karvel
