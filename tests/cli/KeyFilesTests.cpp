/*
 * Tests how private key files are read and how public-key lines are printed. readPrivateKeyFile is
 * expected to accept only an owner-only regular file of at most 1024 bytes whose text, once
 * trimmed at both ends, is strict base64, and to return the decoded bytes. Files that fail these
 * checks raise one of two fixed messages: one for the file itself and one for its contents. The
 * print functions are checked against the known public key and sha256 fingerprint of a seed.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileSystem.h"
#include "CLITestSupport.h"
#include "cli/KeyFiles.h"
#include "platform/Crypto.h"
#include "support/TestSupport.h"

namespace karvel::cli {
namespace {

// The real disk is used because the tests depend on chmod, symlink and mkfifo.
FileSystem& fs = systemFileSystem();

using karvel::testing::failureOf;
using karvel::testing::TemporaryDirectory;

// The one message for every refused file, whether the cause is its type, its permissions, its
// size, or that it is missing.
const std::string insecure =
    "private key must be a regular, non-symlink file readable only by its owner (mode 0600)";
// The message for a file that passes the file checks but whose text does not decode.
const std::string notBase64 = "private key file must contain base64-encoded Ed25519 raw key data";

// RFC 8032, section 7.1, test 1.
const std::string rfcSeed = "nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=";
// The expected base64 and fingerprint output for the public key derived from rfcSeed.
const std::string rfcPublicKey = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
const std::string rfcFingerprint = "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9";

// The mode is set after the write so that even modes without owner write (0400) can be tested.
// EXPECT rather than ASSERT records a failed chmod but still returns the path.
std::string writeKey(const TemporaryDirectory& directory, const std::string& name,
                     const std::string& contents, mode_t mode = 0600) {
    const auto path = directory.write(name, contents);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
}

// Derives the public key from the seed, so the print tests also depend on the Ed25519 derivation
// producing rfcPublicKey.
Bytes rfcPublicKeyBytes() {
    return Ed25519PrivateKey::fromRaw(*base64Decode(rfcSeed))->publicKey();
}

TEST(KeyFilesTests, PrintsSigningKeyLines) {
    StringStream out, err;
    Output output(out, err);
    printSigningKeyLines(output, rfcPublicKeyBytes());
    // Output holds standard output until it is flushed, so out.text() would be empty without
    // finish.
    output.finish();
    EXPECT_EQ(out.text(),
              "public key (base64): " + rfcPublicKey + "\n" +
                  "public key fingerprint (sha256): " + rfcFingerprint + "\n");
}

TEST(KeyFilesTests, PrintsRepositoryKeyLines) {
    StringStream out, err;
    Output output(out, err);
    // The key name passed here does not show up in either printed line.
    printRepositoryKeyLines(output, rfcPublicKeyBytes(), "repo-key");
    output.finish();
    EXPECT_EQ(out.text(),
              "repository public key (base64): " + rfcPublicKey + "\n" +
                  "repository key fingerprint (sha256): " + rfcFingerprint + "\n");
}

TEST(KeyFilesTests, ReadsOwnerOnlyKeyFiles) {
    TemporaryDirectory directory;
    const auto seed = *base64Decode(rfcSeed);
    // Modes 0400 and 0700 pass, so only the group and other bits decide refusal. Spaces, tabs, CR
    // and LF around the text are trimmed. The last case pads the file to exactly 1024 bytes.
    struct Case {
        std::string contents;
        mode_t mode;
    } cases[] = {
        {rfcSeed + "\n", 0600},
        {rfcSeed, 0400},
        {rfcSeed + "\n", 0700},
        {" \t" + rfcSeed + "  \n\n\n", 0600},
        {"\r\n" + rfcSeed + "\r\n", 0600},
        // Blanks may fill the file up to its limit.
        {rfcSeed + std::string(1024 - rfcSeed.size(), ' '), 0600},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto path = writeKey(directory, "key" + std::to_string(index++), c.contents, c.mode);
        // Streaming the path names the failing case in the test output.
        EXPECT_EQ(readPrivateKeyFile(fs, path), seed) << path;
    }
    // The byte count is left to the signing components.
    const auto shortKey = writeKey(directory, "short.key", base64Encode(std::string(16, 'x')) + "\n");
    // A 16-byte key decodes without complaint, because the length is not checked here.
    EXPECT_EQ(readPrivateKeyFile(fs, shortKey).size(), 16u);
    // A file of only blanks yields an empty key, not a failure.
    EXPECT_EQ(readPrivateKeyFile(fs, writeKey(directory, "blank.key", " \n")), "");
}

TEST(KeyFilesTests, RefusesFilesOthersMayReadOrThatAreNoPlainFile) {
    TemporaryDirectory directory;
    const auto good = writeKey(directory, "good.key", rfcSeed + "\n");
    const auto link = directory.file("link.key");
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
    const auto fifo = directory.file("fifo.key");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 0606 and 0601 show that any bit for others is refused. The large file is 1025 bytes, one
    // over the limit. The link, FIFO, directory, missing file and /dev/zero all fail with the same
    // message.
    const std::vector<std::string> paths = {
        writeKey(directory, "0644.key", rfcSeed + "\n", 0644),
        writeKey(directory, "0640.key", rfcSeed + "\n", 0640),
        writeKey(directory, "0606.key", rfcSeed + "\n", 0606),
        writeKey(directory, "0601.key", rfcSeed + "\n", 0601),
        writeKey(directory, "large.key", rfcSeed + std::string(1025 - rfcSeed.size(), ' ')),
        link,
        fifo,
        directory.path(),
        directory.file("missing.key"),
        "/dev/zero",
    };
    for (const auto& path : paths) {
        // failureOf turns the thrown error into its description text for comparison.
        EXPECT_EQ(failureOf([&] { readPrivateKeyFile(fs, path); }), insecure) << path;
    }
}

TEST(KeyFilesTests, RefusesTextThatIsNotStrictBase64) {
    TemporaryDirectory directory;
    // Blanks are trimmed only at the ends: a line break or space inside the text is refused. So
    // are a non-base64 character and the 43-character text without its padding.
    const std::vector<std::string> contents = {
        rfcSeed.substr(0, 20) + "\n" + rfcSeed.substr(20),
        rfcSeed.substr(0, 43) + "!",
        rfcSeed.substr(0, 43),  // padding missing
        rfcSeed.substr(0, 20) + " " + rfcSeed.substr(20),
    };
    int index = 0;
    for (const auto& text : contents) {
        const auto path = writeKey(directory, "bad" + std::to_string(index++), text);
        EXPECT_EQ(failureOf([&] { readPrivateKeyFile(fs, path); }), notBase64) << text;
    }
}

}  // namespace
}  // namespace karvel::cli
