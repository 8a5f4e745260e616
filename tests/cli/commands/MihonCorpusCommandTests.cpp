/*
 * Runs the corpus command over the miniature repository fixture and over broken trees built in
 * temporary directories. A successful run prints one JSON report: totals, a converted-definition
 * percent, an optional revision, and one entry per extension group. expectMiniatureReport parses
 * that report with readJSON and checks every group against a fixed table. It is shared by the
 * plain, revision-less and symlinked-extension runs, so all three must yield the same five groups.
 * Trees the command cannot walk must fail with status 1, empty stdout and a single error line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/JSONReader.h"
#include "platform/JSONValue.h"
#include "cli/CommandHarness.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;
using testing::fixturePath;
using testing::runKarvel;
using testing::TemporaryDirectory;

// Shared message for the structural failures of the tree: a linked or non-directory src, no
// extension, or too many extensions or entries.
const std::string invalidCorpus =
    "error: corpus must be a regular Keiyoushi-style repository tree within tooling limits\n";
// A build script giving a name, language and base URL. In the failure cases a directory counts as
// an extension only when it holds a build.gradle.kts.
const std::string script = "keiyoushi { source { name = \"X\"\n lang = \"en\"\n baseUrl = \"https://x.example.org\" } }\n";

// The closing text of a report run with revision "r1": revision is the last key, after
// manualAdaptersRequired.
const char* const summary = R"(  "manualAdaptersRequired" : 1,
  "revision" : "r1"
}
)";

// The entry of a group whose analysis fails, as printed.
const char* const brokenEntry = R"entry({
      "convertsToDeclarativeDefinition" : false,
      "diagnostic" : "unterminatedString(line: 3)",
      "fileCount" : 1,
      "id" : "en/brokenstring"
    },)entry";

// The key must be present, since find's result is dereferenced without a check.
std::string text(const JSONValue& object, const char* key) { return object.find(key)->string(); }

// Shared checks for a report over the miniature repository rooted at root. withRevision says
// whether a revision operand was given.
void expectMiniatureReport(const std::string& out, const std::string& root, bool withRevision) {
    const JSONValue report = readJSON(out);
    EXPECT_EQ(report.find("analyzed")->integer(), 3);
    EXPECT_EQ(report.find("failedAnalysis")->integer(), 2);
    EXPECT_EQ(report.find("declarativeCandidates")->integer(), 1);
    EXPECT_EQ(report.find("assisted")->integer(), 1);
    EXPECT_EQ(report.find("manualAdaptersRequired")->integer(), 1);
    EXPECT_EQ(report.find("convertedDefinitions")->integer(), 1);
    // Checked in the raw text because it is a derived integer: 1 converted definition out of 5
    // groups (3 analyzed plus 2 failed) gives 20.
    EXPECT_NE(out.find("\n  \"convertedDefinitionPercent\" : 20,\n"), std::string::npos);
    EXPECT_EQ(report.find("revision") != nullptr, withRevision);

    // Groups are expected in exactly this order. A null classification marks a failed analysis,
    // whose entry carries a diagnostic instead of an analysis object. en/emptyext has no Kotlin
    // files, so its diagnostic is noInput.
    const struct {
        const char* id;
        int fileCount;
        const char* classification;  // null: the analysis failed
        bool converts;
        const char* diagnostic;
    } expected[] = {
        {"en/brokenstring", 1, nullptr, false, "unterminatedString(line: 3)"},
        {"en/democonvert", 1, "declarativeCandidate", true, nullptr},
        {"en/demotypical", 2, "manualAdapterRequired", false, nullptr},
        {"en/emptyext", 0, nullptr, false, "noInput"},
        {"es/demomadara", 1, "assisted", false, nullptr},
    };
    const auto& groups = report.find("groups")->array();
    ASSERT_EQ(groups.size(), 5u);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(text(group, "id"), expected[i].id);
        EXPECT_EQ(group.find("fileCount")->integer(), expected[i].fileCount);
        EXPECT_EQ(group.find("convertsToDeclarativeDefinition")->boolean(), expected[i].converts);
        // An entry has either an analysis object or a diagnostic, never both.
        if (expected[i].classification) {
            ASSERT_NE(group.find("analysis"), nullptr);
            EXPECT_EQ(text(*group.find("analysis"), "classification"), expected[i].classification);
            EXPECT_EQ(group.find("diagnostic"), nullptr);
        } else {
            EXPECT_EQ(group.find("analysis"), nullptr);
            EXPECT_EQ(text(group, "diagnostic"), expected[i].diagnostic);
        }
    }
    // Input paths are absolute, "/" unescaped.
    const auto& paths = groups[2].find("analysis")->find("inputPaths")->array();
    const std::string typical = root + "/src/en/demotypical/src/example/demotypical/";
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].string(), typical + "DemoTypical.kt");
    EXPECT_EQ(paths[1].string(), typical + "DemoTypicalDto.kt");
    // Unlike the analyze command's output, the corpus report prints "/" unescaped, so the absolute
    // path appears verbatim.
    EXPECT_NE(out.find("\"" + typical + "DemoTypical.kt\""), std::string::npos);
}

TEST(MihonCorpusCommandTests, SurveysTheMiniatureRepository) {
    const std::string root = fixturePath("keiyoushi-mini");
    const auto result = runKarvel({"mihon-corpus", root, "r1"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    expectMiniatureReport(result.out, root, true);
    // rfind at size minus the summary's length proves the output ends with exactly the summary
    // text.
    EXPECT_EQ(result.out.rfind(summary), result.out.size() - std::string(summary).size());
    EXPECT_NE(result.out.find(brokenEntry), std::string::npos);

    const auto bare = runKarvel({"mihon-corpus", root});
    EXPECT_EQ(bare.status, 0);
    expectMiniatureReport(bare.out, root, false);

    // A relative root with dot segments gives the same absolute paths.
    const auto relative = runKarvel({"mihon-corpus", "keiyoushi-mini/src/..", "r1"}, fixturePath(""));
    EXPECT_EQ(relative.out, result.out);
}

TEST(MihonCorpusCommandTests, LeavesLinkedExtensionsOut) {
    TemporaryDirectory directory;
    const std::string root = directory.file("mini");
    fs::copy(fixturePath("keiyoushi-mini"), root, fs::copy_options::recursive);
    // Adds src/en/linked as a symlink to the democonvert directory beside it. The report must stay
    // identical, so a linked extension is neither analyzed nor counted twice.
    fs::create_directory_symlink("democonvert", root + "/src/en/linked");
    const auto result = testing::runCommand({"mihon-corpus", root, "r1"});
    EXPECT_EQ(result.status, 0);
    expectMiniatureReport(result.out, root, true);
}

// Each builder lays out one tree in a fresh temporary directory. The run must then fail with the
// paired message.
TEST(MihonCorpusCommandTests, FailsOnTreesItCannotWalk) {
    const struct {
        const char* name;
        void (*build)(const TemporaryDirectory&);
        std::string err;
    } cases[] = {
        {"src is a link",
         [](const TemporaryDirectory& d) {
             d.write("real/en/x/build.gradle.kts", script);
             fs::create_directory_symlink("real", d.file("src"));
         },
         invalidCorpus},
        {"src is a file", [](const TemporaryDirectory& d) { d.write("src", script); }, invalidCorpus},
        {"no extension has a script", [](const TemporaryDirectory& d) { d.write("src/en/x/X.kt", "class X"); },
         invalidCorpus},
        {"5,001 extensions",
         [](const TemporaryDirectory& d) {
             // 5,001 extension directories, each marked only by an empty build script.
             for (int i = 0; i < 5'001; ++i) d.write("src/en/e" + std::to_string(i) + "/build.gradle.kts", "");
         },
         invalidCorpus},
        {"20,001 entries in one extension",
         [](const TemporaryDirectory& d) {
             d.write("src/en/x/build.gradle.kts", script);
             // The build script plus 20,000 empty .kt files make 20,001 entries in one directory.
             // Each temporary std::ofstream creates one empty file.
             for (int i = 0; i < 20'000; ++i) std::ofstream(d.file("src/en/x/f" + std::to_string(i) + ".kt"));
         },
         invalidCorpus},
        {"a Kotlin file that is not UTF-8",
         [](const TemporaryDirectory& d) {
             d.write("src/en/x/build.gradle.kts", script);
             d.write("src/en/x/src/X.kt", "class X { val s = \"\xFF\" }\n");
         },
         "error: source input must be UTF-8\n"},
        {"a build script that is a directory",
         [](const TemporaryDirectory& d) {
             d.write("src/en/x/X.kt", "class X");
             // A directory named like the build script gives the regular-file error rather than
             // the corpus message.
             fs::create_directories(d.file("src/en/x/build.gradle.kts"));
         },
         "error: input must be a regular, non-symlink file\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        TemporaryDirectory directory;
        entry.build(directory);
        const auto result = testing::runCommand({"mihon-corpus", directory.path(), "r1"});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, entry.err);
        EXPECT_EQ(result.status, 1);
    }

    TemporaryDirectory empty;
    // An empty root has no src directory, so the error is the system message naming root/src.
    const auto missing = testing::runCommand({"mihon-corpus", empty.path()});
    EXPECT_EQ(missing.err, "error: " + empty.path() + "/src: No such file or directory\n");
    EXPECT_EQ(missing.status, 1);

    // Three operands is one too many, so the command reports usage.
    const auto usage = runKarvel({"mihon-corpus", empty.path(), "r1", "extra"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err.rfind("error: usage: karvel ", 0), 0u);
}

}  // namespace
}  // namespace karvel
