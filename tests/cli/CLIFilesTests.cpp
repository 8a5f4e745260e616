/*
 * Exercises the CLI's file helpers against the real file system. readInputFile and decodeJSONFile
 * accept only regular, non-symlink files within a byte limit the caller passes. writeOutputFile
 * creates a new file and any missing parents, and never replaces an existing entry. Each failure
 * is checked through failureOf by its description string, so the message constants below must
 * match CLIError's texts. Each test works inside its own TemporaryDirectory and uses symlinks,
 * FIFOs and device files to cover inputs that are not regular files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "CLITestSupport.h"
#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "platform/JSONDecoding.h"
#include "support/TestSupport.h"

namespace karvel::cli {
namespace {

// Every call here goes through the process's real file system, so file modes and the umask affect
// the results.
FileSystem& fs = systemFileSystem();

using karvel::testing::failureOf;
using karvel::testing::modeOf;
using karvel::testing::readFile;
using karvel::testing::TemporaryDirectory;

// 2 × 1024 × 1024 bytes, used as an inclusive limit: exactly this many bytes can be read, and one
// more fails.
constexpr std::int64_t kotlinLimit = 2'097'152;
// Must equal CLIError::inputNotRegularFile's text; missing, special and symlinked paths all report
// this one message.
const std::string notRegular = "input must be a regular, non-symlink file";
const std::string tooLarge = "input exceeds the supported size limit";
const std::string exists = "output already exists";

TEST(ReadRegularFile, ReadsUpToAndIncludingTheLimit) {
    TemporaryDirectory directory;
    auto atLimit = directory.write("at-limit.kt", std::string(kotlinLimit, 'k'));
    auto overLimit = directory.write("over-limit.kt", std::string(kotlinLimit + 1, 'k'));
    auto empty = directory.write("empty.kt", "");
    // The limit is inclusive: 2,097,152 bytes at limit 2,097,152 succeed, and 2,097,153 fail. A
    // limit of zero still admits the empty file but refuses the full-size one.
    EXPECT_EQ(readInputFile(fs, atLimit, kotlinLimit).size(), static_cast<std::size_t>(kotlinLimit));
    EXPECT_EQ(failureOf([&] { readInputFile(fs, overLimit, kotlinLimit); }), tooLarge);
    EXPECT_EQ(readInputFile(fs, empty, 0), "");
    EXPECT_EQ(failureOf([&] { readInputFile(fs, atLimit, 0); }), tooLarge);
}

TEST(ReadRegularFile, RefusesEverythingButARegularFile) {
    TemporaryDirectory directory;
    auto target = directory.write("target.json", "{}");
    auto link = directory.file("link.json");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    auto fifo = directory.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // nobody writes: a blocking open would hang
    // A symlink, a directory, a missing file, a FIFO, two character devices, a path under a
    // missing directory, a path beneath a regular file and an over-long file name must all give
    // the same not-regular message, not distinct platform errors; /dev/zero never reaches end of
    // file, so it has to be refused by kind, not by size.
    const std::vector<std::string> paths = {
        link, directory.path(), directory.file("missing.json"), fifo, "/dev/zero", "/dev/null",
        directory.file("missing/deeper.json"), target + "/below-a-file",
        directory.file(std::string(300, 'n') + ".json")};
    for (const auto& path : paths) {
        EXPECT_EQ(failureOf([&] { readInputFile(fs, path, 1'000'000); }), notRegular) << path;
    }
}

// decodeJSONFile<Named> decodes through this static fromJSON, so an absent name key shows up as
// the "at name: missing key" failure below.
struct Named {
    std::string name;
    static Named fromJSON(const JSONField& root) { return {root["name"].string()}; }
};

TEST(DecodeJSONFile, ReadsWithinTheCallersLimit) {
    TemporaryDirectory directory;
    auto good = directory.write("good.json", R"({"name": "Reader", "other": 1})");
    EXPECT_EQ(decodeJSONFile<Named>(fs, good, manifestFileLimit).name, "Reader");
    // The overload that takes a function decodes with the lambda instead of a fromJSON member; the
    // limit of 100 comfortably covers this 30-byte file.
    auto viaFunction = decodeJSONFile(fs, good, 100, [](const JSONField& root) { return root["other"].integer(); });
    EXPECT_EQ(viaFunction, 1);

    // The name value alone is manifestFileLimit bytes, so the 12 bytes of surrounding JSON push
    // the file over the limit.
    auto large = directory.write("large.json", R"({"name": ")" + std::string(manifestFileLimit, 'x') + "\"}");
    auto link = directory.file("link.json");
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    auto fifo = directory.file("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto invalid = directory.write("invalid.json", "{\"name\": ");
    auto missingKey = directory.write("missing-key.json", "{}");
    struct Case {
        std::string path;
        std::string description;
    };
    // Paths that are not regular files and oversized files report the CLI's own messages, while
    // malformed JSON and absent keys report the decoder's messages, which name the key path.
    const std::vector<Case> cases = {
        {"/dev/zero", notRegular},
        {fifo, notRegular},
        {link, notRegular},
        {directory.file("absent.json"), notRegular},
        {large, tooLarge},
        {invalid, "JSON decoding failed: the data is not valid JSON"},
        {missingKey, "JSON decoding failed at name: missing key"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf([&] { decodeJSONFile<Named>(fs, c.path, manifestFileLimit); }), c.description)
            << c.path;
    }
}

// The umask can only be read by setting it, so this sets a temporary value and restores the old
// one at once, returning the process's mask.
mode_t currentUmask() {
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

TEST(WriteNewFile, CreatesTheFileAndItsParents) {
    TemporaryDirectory directory;
    auto path = directory.file("a/b/out.mangasource");
    // The content holds an embedded NUL, so its length of 9 is passed explicitly; the file must
    // keep all nine bytes.
    writeOutputFile(fs, path, std::string("zip\0bytes", 9));
    EXPECT_EQ(readFile(path), std::string("zip\0bytes", 9));
    // Plain output gets the default creation mode filtered by the umask, for example 0666 & ~022 =
    // 0644; passing true as the last argument gives 0600, as a private key needs.
    EXPECT_EQ(modeOf(path), 0666 & ~currentUmask());
    auto key = directory.file("keys/private.key");
    writeOutputFile(fs, key, "a2V5\n", true);
    EXPECT_EQ(modeOf(key), 0600);
    auto entries = std::distance(std::filesystem::directory_iterator(directory.file("a/b")),
                                 std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1);  // no temporary file left beside it
}

TEST(WriteNewFile, NeverReplacesAnything) {
    TemporaryDirectory directory;
    auto file = directory.write("existing.json", "old");
    auto dir = directory.file("existing-directory");
    std::filesystem::create_directory(dir);
    auto dangling = directory.file("dangling.json");
    auto danglingTarget = directory.file("nowhere.json");
    ASSERT_EQ(symlink(danglingTarget.c_str(), dangling.c_str()), 0);
    auto linked = directory.file("linked.json");
    ASSERT_EQ(symlink(file.c_str(), linked.c_str()), 0);

    // A regular file, a directory, a dangling symlink and a symlink to a file all count as
    // existing: the check is on the path entry itself, so even a link whose target is absent
    // blocks creation.
    for (const auto& path : {file, dir, dangling, linked}) {
        EXPECT_EQ(failureOf([&] { writeOutputFile(fs, path, "new"); }), exists) << path;
    }
    // Nothing was touched: the old content is kept, the directory is still empty, the dangling
    // link was not followed to create its target, and the directory holds only its four original
    // entries.
    EXPECT_EQ(readFile(file), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_FALSE(std::filesystem::exists(danglingTarget));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              4);
}

TEST(WriteNewFile, AFileTheSystemCannotCreateIsCannotWriteOutput) {
    TemporaryDirectory directory;
    auto path = directory.file(std::string(300, 'n') + ".json");  // over the name length limit
    // The system's refusal to create the file maps to cannotWriteOutput, and nothing is left
    // behind in the directory.
    EXPECT_EQ(failureOf([&] { writeOutputFile(fs, path, "new"); }), "could not create output");
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST(WriteNewFile, AParentThatIsAFileIsThePlatformsError) {
    TemporaryDirectory directory;
    auto file = directory.write("plain", "x");
    // Creating parents beneath a regular file fails with a platform error whose text is not fixed,
    // so the test only requires some error other than "exists" and checks that the blocking file
    // is unchanged.
    auto description = failureOf([&] { writeOutputFile(fs, file + "/below/out.json", "new"); });
    EXPECT_NE(description, "<no error>");
    EXPECT_NE(description, exists);
    EXPECT_EQ(readFile(file), "x");
}

}  // namespace
}  // namespace karvel::cli
