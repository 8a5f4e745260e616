/*
 * Tests RepositoryPublisherTrustRegistry, which keeps claims of key id and key fingerprint for
 * each repository in one compact JSON file with sorted keys. The Registry fixture builds each case
 * in a temporary directory over a CountingFileSystem, so tests can count file replacements and
 * make them fail. reopened() reads the same path through a new instance to prove that writes
 * persisted. The tests cover byte-order listing, duplicate and conflicting claims, and id and
 * fingerprint validation. They also check that damaged, oversized and linked files are refused,
 * read errors pass through, failed writes keep the old claims, and a registry without a path works
 * in memory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "CompositionTesting.h"
#include "composition/RepositoryPublisherTrustRegistry.h"
#include "composition/RepositoryPublisherTrustRegistryError.h"
#include "platform/Crypto.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::CountingFileSystem;
using testing::errorOf;
using testing::TemporaryDirectory;

// File size limit in bytes; the boundary cases build files of exactly 4096 and 4097 bytes.
constexpr std::int64_t limit = 4096;
// The fingerprint the registry writes for k1's public key, as the expected file shows.
const std::string p1Fingerprint = "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9";

TrustedSigningKey k1() { return {"k1", *base64Decode("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=")}; }
// By default gives any id a key other than k1's, so withID("k1") conflicts with k1().
TrustedSigningKey withID(std::string keyID, const char* base64 = "PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=") {
    return {std::move(keyID), *base64Decode(base64)};
}

// Expected file after claiming k1 for repo.one: no whitespace, with object keys in sorted order.
const std::string firstFile = R"({"claimsByRepository":{"repo.one":[{"keyFingerprint":")" + p1Fingerprint +
                              R"(","keyID":"k1"}]},"schemaVersion":1})";

struct Registry {
    TemporaryDirectory directory;
    static constexpr const char* name = "state/trust/publishers.json";
    std::string path = directory.file(name);
    CountingFileSystem fileSystem;
    // Declared after path and fileSystem so both exist when the registry is built from them.
    RepositoryPublisherTrustRegistry registry{path, limit, fileSystem};

    std::string file() const { return testing::readFile(path); }
    // A second instance over the same path, so a match proves the claim was written to disk and
    // not only held in memory.
    RepositoryPublisherTrustRegistry reopened() const { return RepositoryPublisherTrustRegistry(path, limit); }
};

std::string claimsFile(std::string_view repositoryID, std::string_view claims, int schemaVersion = 1) {
    return R"({"claimsByRepository":{")" + std::string(repositoryID) + R"(":)" + std::string(claims) +
           R"(},"schemaVersion":)" + std::to_string(schemaVersion) + "}";
}

std::string claimJSON(std::string_view keyID, std::string_view fingerprint) {
    return R"({"keyFingerprint":")" + std::string(fingerprint) + R"(","keyID":")" + std::string(keyID) + "\"}";
}

TEST(RepositoryPublisherTrustRegistry, WritesTheClaimCompactWithSortedKeys) {
    Registry r;
    r.registry.addClaims("repo.one", {k1()});
    EXPECT_EQ(r.file(), firstFile);
    EXPECT_EQ(r.reopened().claims("repo.one"), (std::vector<RepositoryPublisherClaim>{{"k1", p1Fingerprint}}));
}

TEST(RepositoryPublisherTrustRegistry, ClaimsAreListedByKeyIdentifierInByteOrder) {
    Registry r;
    r.registry.addClaims("repo.one", {withID("b"), withID("B"), withID("a")});
    const auto claims = r.registry.claims("repo.one");
    ASSERT_EQ(claims.size(), 3u);
    // Byte order puts "B" (0x42) before "a" (0x61) and "b" (0x62).
    EXPECT_EQ(claims[0].keyID, "B");
    EXPECT_EQ(claims[1].keyID, "a");
    EXPECT_EQ(claims[2].keyID, "b");
    // An unknown repository lists no claims rather than failing.
    EXPECT_TRUE(r.registry.claims("repo.two").empty());
}

TEST(RepositoryPublisherTrustRegistry, AddingTheSameKeyAgainKeepsOneClaim) {
    Registry r;
    r.registry.addClaims("repo.one", {k1()});
    // The same key again, even twice in one call, keeps one claim, while each call still replaces
    // the file once, giving 2.
    r.registry.addClaims("repo.one", {k1(), k1()});
    EXPECT_EQ(r.file(), firstFile);
    EXPECT_EQ(r.fileSystem.replacements, 2);
}

TEST(RepositoryPublisherTrustRegistry, AConflictingKeyChangesNothing) {
    Registry r;
    r.registry.addClaims("repo.one", {k1()});
    // k0 is not stored because k1 conflicts in the same call, so a call is applied whole or not at
    // all.
    EXPECT_EQ(errorOf([&] { r.registry.addClaims("repo.one", {withID("k0"), withID("k1")}); }), R"(claimConflict("k1"))");
    // Two different keys under one id in a single call conflict, even for a repository with no
    // claims yet.
    EXPECT_EQ(errorOf([&] { r.registry.addClaims("repo.two", {k1(), withID("k1")}); }), R"(claimConflict("k1"))");
    EXPECT_EQ(errorOf([&] { r.registry.addClaims("repo.one", {TrustedSigningKey{"-bad", k1().publicKey}}); }),
              "invalidClaim");
    EXPECT_EQ(errorOf([&] { r.registry.addClaims("Repo.One", {k1()}); }), "invalidRepositoryID");
    // Only the first add reached the file: every refused call left both the file and the
    // replacement count unchanged.
    EXPECT_EQ(r.file(), firstFile);
    EXPECT_EQ(r.fileSystem.replacements, 1);
    EXPECT_EQ(r.registry.claims("repo.one").size(), 1u);
}

TEST(RepositoryPublisherTrustRegistry, AnEmptyKeyListLeavesTheRepositoryPresent) {
    Registry r;
    r.registry.addClaims("repo.one", {});
    // An empty key list still records the repository, with an empty array.
    EXPECT_EQ(r.file(), R"({"claimsByRepository":{"repo.one":[]},"schemaVersion":1})");
}

TEST(RepositoryPublisherTrustRegistry, RemovingClaims) {
    Registry r;
    // Removing with no file neither writes one nor creates it.
    r.registry.removeClaims("repo.one");
    EXPECT_EQ(r.fileSystem.replacements, 0);
    EXPECT_FALSE(std::filesystem::exists(r.path));

    r.registry.addClaims("repo.one", {});
    r.registry.addClaims("repo.two", {k1()});
    r.registry.removeClaims("repo.one");
    EXPECT_EQ(r.file(), R"({"claimsByRepository":{"repo.two":[{"keyFingerprint":")" + p1Fingerprint +
                            R"(","keyID":"k1"}]},"schemaVersion":1})");
    r.registry.removeClaims("repo.one");
    // The second removal of repo.one is a no-op, so the three replacements come from two adds and
    // one real removal.
    EXPECT_EQ(r.fileSystem.replacements, 3);
}

TEST(RepositoryPublisherTrustRegistry, ListsEveryRepositoryVouchingForTheSameKey) {
    // With no path the registry works in memory only.
    RepositoryPublisherTrustRegistry registry(std::nullopt, limit);
    registry.addClaims("repo.one", {k1()});
    registry.addClaims("repo.two", {k1()});
    registry.addClaims("repo.three", {withID("k1")});
    // repo.three's k1 is a different key with a different fingerprint, so it is not listed as
    // vouching.
    EXPECT_EQ(registry.repositoriesVouching({"k1", p1Fingerprint}), (std::set<std::string>{"repo.one", "repo.two"}));
    EXPECT_TRUE(registry.repositoriesVouching({"k2", p1Fingerprint}).empty());
    // Upper-case hex is refused as invalidClaim even in a lookup.
    EXPECT_EQ(errorOf([&] { registry.repositoriesVouching({"k1", std::string(64, 'A')}); }), "invalidClaim");
}

TEST(RepositoryPublisherTrustRegistry, RefusesFilesItCannotTrust) {
    const std::string valid = claimsFile("repo.one", "[" + claimJSON("k1", p1Fingerprint) + "]");
    // The last case pads a valid file to limit + 1 bytes with spaces, giving dataTooLarge(actual:
    // 4097, maximum: 4096).
    const struct {
        const char* name;
        std::string contents;
        std::string expected;
    } cases[] = {
        {"upper-case fingerprint", claimsFile("repo.one", "[" + claimJSON("k1", std::string(64, 'F')) + "]"),
         "invalidClaim"},
        {"63-digit fingerprint", claimsFile("repo.one", "[" + claimJSON("k1", std::string(63, 'f')) + "]"),
         "invalidClaim"},
        {"upper-case repository", claimsFile("Repo.One", "[]"), "invalidRepositoryID"},
        {"schema version 2", claimsFile("repo.one", "[]", 2), "invalidData"},
        {"repeated key identifier",
         claimsFile("repo.one", "[" + claimJSON("k1", p1Fingerprint) + "," + claimJSON("k1", p1Fingerprint) + "]"),
         "invalidData"},
        {"claims not a list", claimsFile("repo.one", "{}"), "invalidData"},
        {"one byte over the limit", valid + std::string(limit - valid.size() + 1, ' '),
         "dataTooLarge(actual: 4097, maximum: 4096)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registry r;
        r.directory.write(Registry::name, c.contents);
        EXPECT_EQ(errorOf([&] { r.registry.claims("repo.one"); }), c.expected);
        // A damaged file is reported before a bad argument, and again each time.
        EXPECT_EQ(errorOf([&] { r.registry.addClaims("Bad ID", {}); }), c.expected);
        // A refused file is never rewritten or replaced.
        EXPECT_EQ(r.file(), c.contents);
    }
}

TEST(RepositoryPublisherTrustRegistry, AFileOfExactlyTheLimitLoadsAndEscapedSlashesRead) {
    Registry r;
    // Swaps the opening brace for an extra member holding an escaped slash, which the reader must
    // accept; the padding below brings the file to exactly 4096 bytes, which still loads.
    const std::string valid =
        claimsFile("repo.one", "[" + claimJSON("k1", p1Fingerprint) + "]").replace(0, 1, "{\"x\":\"\\/\",");
    r.directory.write(Registry::name, valid + std::string(limit - valid.size(), ' '));
    EXPECT_EQ(r.registry.claims("repo.one"), (std::vector<RepositoryPublisherClaim>{{"k1", p1Fingerprint}}));
}

TEST(RepositoryPublisherTrustRegistry, ALinkIsNotARegularFileEvenWhenItPointsAtOne) {
    Registry r;
    const std::string target = r.directory.write("target.json", firstFile);
    std::filesystem::create_directories(std::filesystem::path(r.path).parent_path());
    // Links a valid file into place, so the refusal comes from the link itself and not from its
    // contents.
    ASSERT_EQ(::symlink(target.c_str(), r.path.c_str()), 0);
    EXPECT_EQ(errorOf([&] { r.registry.claims("repo.one"); }), "fileNotRegular");
    // A second read is refused the same way, so the error is not remembered as an empty registry.
    EXPECT_EQ(errorOf([&] { r.registry.claims("repo.one"); }), "fileNotRegular");
}

TEST(RepositoryPublisherTrustRegistry, AReadFailurePassesAsThePlatformError) {
    struct FailingReads final : FileSystem {
        // Every read throws an EIO FileError, which claims must pass on as a FileError rather than
        // translate.
        std::string readRegularFile(const std::string& path, std::int64_t, FileFacts*) override {
            throw FileError(FileError::Kind::system, path, EIO);
        }
    } fileSystem;
    TemporaryDirectory directory;
    const std::string path = directory.write("publishers.json", firstFile);
    RepositoryPublisherTrustRegistry registry(path, limit, fileSystem);
    EXPECT_THROW(registry.claims("repo.one"), FileError);
}

TEST(RepositoryPublisherTrustRegistry, AFailedWriteKeepsTheOldClaims) {
    Registry r;
    r.registry.addClaims("repo.one", {k1()});
    // From here every replacement fails: add and remove both report writeFailed, while memory and
    // file keep k1.
    r.fileSystem.failReplacements = true;
    EXPECT_EQ(errorOf([&] { r.registry.addClaims("repo.one", {withID("k2")}); }), "writeFailed");
    EXPECT_EQ(errorOf([&] { r.registry.removeClaims("repo.one"); }), "writeFailed");
    EXPECT_EQ(r.registry.claims("repo.one"), (std::vector<RepositoryPublisherClaim>{{"k1", p1Fingerprint}}));
    EXPECT_EQ(r.file(), firstFile);
}

TEST(RepositoryPublisherTrustRegistry, WithoutALocationNothingTouchesTheDisk) {
    CountingFileSystem fileSystem;
    RepositoryPublisherTrustRegistry registry(std::nullopt, 1, fileSystem);
    registry.addClaims("repo.one", {k1()});
    EXPECT_EQ(registry.claims("repo.one").size(), 1u);
    // A size limit of 1 does not stop in-memory claims, and nothing is written.
    EXPECT_EQ(fileSystem.replacements, 0);
    // A limit of 0 is rejected when the registry is built, with std::invalid_argument.
    EXPECT_THROW(RepositoryPublisherTrustRegistry(std::nullopt, 0), std::invalid_argument);
}

}  // namespace
}  // namespace karvel
