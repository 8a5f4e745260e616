/*
 * Tests key-generate, which writes a private key file and prints the public key in base64 and its
 * SHA-256 fingerprint. Under the harness's fixed randomness the whole output is known in advance;
 * otherwise the printed lines are parsed and checked against the public key derived again from the
 * written file. It also holds that the command replaces no existing path, follows no dangling
 * link, and gives different keys on two runs.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CommandHarness.h"
#include "cli/KeyFiles.h"
#include "platform/Crypto.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::readFile;
using testing::runKarvel;
using testing::TemporaryDirectory;

/// Sets the process umask for the scope; the program under test inherits it.
class ScopedUmask {
public:
    // Keeps the mask that umask returns so the destructor can restore it, even when an assertion
    // leaves the scope early.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// With randomness that repeats, the key file and both lines are known in full.
TEST(KeyGenerateCommandTests, TheWholeOutputUnderFixedRandomness) {
    TemporaryDirectory directory;
    testing::CommandHarness harness;  // the seed is the bytes 0, 1, …, 31
    const auto result = harness.run({"key-generate", directory.file("a.key")});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile(directory.file("a.key")), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\n");
    EXPECT_EQ(result.out,
              "public key (base64): A6EHv/POEL4dcN0Y50vAmWfk1jCbpQ1fHdyGZBJVMbg=\n"
              "public key fingerprint (sha256): 56475aa75463474c0285df5dbf2bcab73da651358839e9b77481b2eab107708c\n");
}

TEST(KeyGenerateCommandTests, WritesAnOwnerOnlyKeyAndPrintsItsPublicKey) {
    TemporaryDirectory directory;
    const auto path = directory.file("k/a.key");
    testing::ProcessResult result;
    {
        // A zero mask would leave a default-created file open to others; the 0600 check below
        // shows the command narrows the mode itself.
        ScopedUmask permissive(0);
        result = runKarvel({"key-generate", "k/a.key"}, directory.path());
    }
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    std::smatch match;
    // 43 base64 characters and one = encode a 32-byte public key, and 64 hex digits are a SHA-256
    // digest, so the match also checks both lengths.
    const std::regex lines(
        "public key \\(base64\\): ([A-Za-z0-9+/]{43}=)\n"
        "public key fingerprint \\(sha256\\): ([0-9a-f]{64})\n");
    ASSERT_TRUE(std::regex_match(result.out, match, lines)) << result.out;

    const auto text = readFile(path);
    EXPECT_EQ(text.size(), 45u);
    EXPECT_EQ(text.back(), '\n');
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // 07777 keeps the permission and special bits and drops the file-type bits of st_mode.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    const auto raw = cli::readPrivateKeyFile(systemFileSystem(), path);
    ASSERT_EQ(raw.size(), 32u);
    // Deriving the public key from the file's bytes checks that the printed lines describe the key
    // actually written.
    const auto publicKey = Ed25519PrivateKey::fromRaw(raw)->publicKey();
    EXPECT_EQ(base64Encode(publicKey), match[1].str());
    EXPECT_EQ(sha256Hex(publicKey), match[2].str());
}

TEST(KeyGenerateCommandTests, NeverReplacesAnything) {
    TemporaryDirectory directory;
    const auto existing = directory.write("existing.key", "keep me\n");
    const auto dangling = directory.file("dangling.key");
    const auto target = directory.file("target.key");
    ASSERT_EQ(::symlink(target.c_str(), dangling.c_str()), 0);

    // A regular file, a link whose target is missing, and a directory must all be refused with the
    // same error.
    for (const auto& path : {existing, dangling, directory.path()}) {
        const auto result = runKarvel({"key-generate", path});
        EXPECT_EQ(result.out, "") << path;
        EXPECT_EQ(result.err, "error: output already exists\n") << path;
        EXPECT_EQ(result.status, 1) << path;
    }
    EXPECT_EQ(readFile(existing), "keep me\n");
    struct stat status {};
    // Writing through the dangling link would have made target.key appear.
    EXPECT_NE(::stat(target.c_str(), &status), 0) << "the link's target was created";
    EXPECT_EQ(::lstat(dangling.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(KeyGenerateCommandTests, TwoKeysDiffer) {
    TemporaryDirectory directory;
    const auto first = runKarvel({"key-generate", directory.file("1.key")});
    const auto second = runKarvel({"key-generate", directory.file("2.key")});
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    EXPECT_NE(first.out, second.out);
    EXPECT_NE(readFile(directory.file("1.key")), readFile(directory.file("2.key")));
}

}  // namespace
}  // namespace karvel
