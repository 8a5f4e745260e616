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

// Text from outside (option values, paths, configuration values) is written with
// its control characters escaped: an error stays one line on standard error, a
// result one line on standard output, and no ESC reaches the terminal. Text
// without control characters is printed as it always was; JSON documents keep
// JSON's escapes.
TEST(StandardOutput, ControlCharactersOfOutsideTextAreEscaped) {
    TemporaryDirectory directory;
    std::string configuration = testing::readFile(fixturePath("publication/orvane-publish.json"));
    configuration.replace(configuration.find("\"public\""), 8, R"("../x\ny\u001b[31mRED")");
    directory.write("conf/orvane-publish.json", configuration);

    const struct Case {
        std::vector<std::string> arguments;
        std::string out, err;
    } cases[] = {
        {{"init", "https://x.example/", "p", "--format", "x\ny\x1b[31mRED"},
         "", "error: format must be html or json, not x\\ny\\u{1b}[31mRED\n"},
        {{"publish", "conf/orvane-publish.json"},
         "", "error: publication path must stay inside the project directory: ../x\\ny\\u{1b}[31mRED\n"},
        {{"mihon-corpus", directory.file("no\r\xC2\x9b" "2J")},
         "", "error: " + directory.path() + "/no\\r\\u{9b}2J/src: No such file or directory\n"},
        {{"init", "https://x.example/", "q", "--format", "x\xC2\xA0y \"z\\"},
         "", "error: format must be html or json, not x\xC2\xA0y \"z\\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const auto result = runKarvel(c.arguments, directory.path());
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, 1);
    }

    // A project directory named with a line feed, published into one named with an ESC.
    const std::string project = directory.file("a\nb");
    const auto created = runKarvel({"init", "https://x.example/", "a\nb"}, directory.path());
    EXPECT_EQ(created.err, "");
    ASSERT_EQ(created.status, 0);
    EXPECT_EQ(created.out.substr(0, created.out.find("\nsource: ")),
              "created Orvane source project: " + directory.path() + "/a\\nb");
    std::string settings = testing::readFile(project + "/orvane-publish.json");
    for (auto [from, to] : {std::pair<std::string, std::string>{"https://replace-me.invalid/", "https://x.example/r/"},
                            {"\"replace-me.invalid\"", "\"x.example\""},
                            {"\"public\"", R"("out\u001b[0m")"}})
        settings.replace(settings.find(from), from.size(), to);
    testing::writeFile(project + "/orvane-publish.json", settings);
    const auto published = runKarvel({"publish", "a\nb/orvane-publish.json"}, directory.path());
    EXPECT_EQ(published.err, "");
    EXPECT_EQ(published.status, 0);
    EXPECT_EQ(published.out.substr(0, published.out.find('\n')),
              "published X 0.1.0 into " + directory.path() + "/a\\nb/out\\u{1b}[0m");

    // A revision is a value of the corpus document: JSON escapes it.
    const auto corpus = runKarvel({"mihon-corpus", fixturePath("keiyoushi-mini"), "r\x1b\n"});
    EXPECT_EQ(corpus.status, 0);
    EXPECT_NE(corpus.out.find("\"revision\" : \"r\\u001b\\n\""), std::string::npos) << corpus.out;
}

}  // namespace
}  // namespace karvel
