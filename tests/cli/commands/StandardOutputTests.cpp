#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/CommandHarness.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::fixturePath;
using testing::runKarvel;
using testing::runKarvelWithStandardOutput;
using testing::TemporaryDirectory;

const std::string fullDevice = "error: standard output: No space left on device\n";

const char* const tinyKotlinSource =
    "package x\n\nclass Tiny : ParsedHttpSource() {\n    override val name = \"Tiny\"\n"
    "    override val baseUrl = \"https://tiny.example/a/b\"\n    override val lang = \"en\"\n}\n";

// Output that never arrived is a failure: one error line naming the device, status 1.
TEST(StandardOutput, AFullDeviceFailsEveryCommandThatPrints) {
    TemporaryDirectory directory;
    const std::string kotlin = directory.write("Tiny.kt", tinyKotlinSource);
    const std::vector<std::vector<std::string>> commands = {
        {"manifest", fixturePath("contract/m.json")},
        {"fixture-health"},
        {"definition", fixturePath("declarative/d.json")},
        {"repository", fixturePath("packaging/index-v2.json")},
        {"mihon-analyze", kotlin},
        {"mihon-corpus", fixturePath("keiyoushi-mini")},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        ASSERT_EQ(runKarvel(arguments).status, 0);  // each succeeds where it can print
        const auto result = runKarvelWithStandardOutput("/dev/full", arguments);
        EXPECT_EQ(result.err, fullDevice);
        EXPECT_EQ(result.status, 1);
    }
}

TEST(StandardOutput, KeyGenerateKeepsTheKeyAndSaysItsLinesWereLost) {
    TemporaryDirectory directory;
    const std::string path = directory.file("a.key");
    const auto result = runKarvelWithStandardOutput("/dev/full", {"key-generate", path});
    EXPECT_EQ(result.err, "error: standard output: No space left on device; the private key was written to " +
                              path + ", but its public key lines were not printed\n");
    EXPECT_EQ(result.status, 1);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(testing::readFile(path).size(), 45u);  // 44 Base64 characters and a newline
}

// The path is printed with U+FFFD where its bytes are not UTF-8; the file is
// still found by its raw bytes.
TEST(StandardOutput, APathThatIsNotUTF8IsPrintedRepaired) {
    TemporaryDirectory directory;
    const std::string path = directory.write("t\xFF.kt", tinyKotlinSource);
    const auto result = runKarvel({"mihon-analyze", path});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(text::isValidUTF8(result.out));
    // mihon-analyze writes "/" escaped.
    EXPECT_NE(result.out.find("\\/t\xEF\xBF\xBD.kt\""), std::string::npos) << result.out;

    const auto missing = runKarvel({"mihon-corpus", directory.file("r\xFE")});
    EXPECT_EQ(missing.err, "error: " + directory.path() + "/r\xEF\xBF\xBD/src: No such file or directory\n");
    EXPECT_EQ(missing.status, 1);
}

TEST(StandardOutput, ARevisionThatIsNotUTF8IsPrintedRepaired) {
    const auto result = testing::runCommand({"mihon-corpus", fixturePath("keiyoushi-mini"), "r\xFF\xC3"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(text::isValidUTF8(result.out));
    EXPECT_NE(result.out.find("\"revision\" : \"r\xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos) << result.out;
}

}  // namespace
}  // namespace karvel
