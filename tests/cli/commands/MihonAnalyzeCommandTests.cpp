/*
 * Runs the analyze command over fixture sources and checks the JSON report it prints, either whole
 * or by substring. It then checks that bad inputs end with status 1, no stdout and one error line
 * on stderr. Successful runs go through runKarvel with a fixture directory as the working
 * directory, so inputs are named by relative path and echoed in the report as given. Failure cases
 * go through testing::runCommand with absolute paths written into a TemporaryDirectory. The
 * exact-match constants fix the layout: two-space indentation, " : " between key and value, "/" in
 * strings escaped as "\/", and a final newline.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/CommandHarness.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::fixturePath;
using testing::runKarvel;

// Working directories for the runs below, so each input can be named by its bare file name.
const std::string convertDirectory = "keiyoushi-mini/src/en/democonvert/src/example/democonvert";
const std::string typicalDirectory = "keiyoushi-mini/src/en/demotypical/src/example/demotypical";

// Expected stdout for DemoConvert.kt, compared byte for byte. It is a declarative candidate
// covering all four operations. The raw string holds "\/" literally because the report escapes
// every "/" in string values.
const char* const demoConvertReport = R"({
  "classification" : "declarativeCandidate",
  "className" : "DemoConvert",
  "features" : [
    "htmlParsing",
    "stringInterpolation"
  ],
  "inputPaths" : [
    "DemoConvert.kt"
  ],
  "manifestDraft" : {
    "allowedDomains" : [
      "demo.example.org"
    ],
    "baseURL" : "https:\/\/demo.example.org",
    "capabilities" : [
      "network"
    ],
    "idCandidate" : "en.democonvert",
    "language" : "en",
    "name" : "Demo Convert"
  },
  "manualReasons" : [
    "contentMetadataReview",
    "extractionMappingRequired"
  ],
  "operationCoverage" : {
    "chapters" : true,
    "evidence" : [
      "chapterListParse",
      "mangaDetailsParse",
      "pageListParse",
      "searchMangaParse",
      "searchMangaRequest"
    ],
    "mangaDetails" : true,
    "pages" : true,
    "search" : true
  },
  "supertypes" : [
    "ParsedHttpSource"
  ]
}
)";

// A source whose supertype is Madara is only "assisted": no operation evidence, no baseURL, name
// or language in the draft, and manual reasons that add missingBaseURL and
// missingRequiredOperation. Empty arrays print as [] on one line.
const char* const demoMadaraReport = R"({
  "classification" : "assisted",
  "className" : "DemoMadara",
  "features" : [],
  "inputPaths" : [
    "DemoMadara.kt"
  ],
  "manifestDraft" : {
    "allowedDomains" : [
      "madara.example.org"
    ],
    "capabilities" : [
      "network"
    ],
    "idCandidate" : "multi.demomadara"
  },
  "manualReasons" : [
    "contentMetadataReview",
    "extractionMappingRequired",
    "missingBaseURL",
    "missingRequiredOperation"
  ],
  "operationCoverage" : {
    "chapters" : false,
    "evidence" : [],
    "mangaDetails" : false,
    "pages" : false,
    "search" : false
  },
  "supertypes" : [
    "Madara"
  ]
}
)";

TEST(MihonAnalyzeCommand, DemoConvertInItsDirectory) {
    auto result = runKarvel({"mihon-analyze", "DemoConvert.kt"}, fixturePath(convertDirectory));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, demoConvertReport);
}

// Running from the parent directory makes the echoed input path contain a "/", which must appear
// escaped as "\/" in inputPaths.
TEST(MihonAnalyzeCommand, SlashesInPathsAreEscaped) {
    auto result = runKarvel({"mihon-analyze", "democonvert/DemoConvert.kt"}, fixturePath(convertDirectory + "/.."));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"democonvert\\/DemoConvert.kt\""), std::string::npos) << result.out;
}

TEST(MihonAnalyzeCommand, DemoMadara) {
    auto result = runKarvel({"mihon-analyze", "DemoMadara.kt"}, fixturePath("keiyoushi-mini/src/es/demomadara"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, demoMadaraReport);
}

// Two inputs are analyzed together. The report names the DemoTypical class, carries the
// image-related entries, and lists both paths in argument order.
TEST(MihonAnalyzeCommand, TypicalSourceWithSupportFile) {
    auto result =
        runKarvel({"mihon-analyze", "DemoTypical.kt", "DemoTypicalDto.kt"}, fixturePath(typicalDirectory));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"classification\" : \"manualAdapterRequired\""), std::string::npos);
    EXPECT_NE(result.out.find("\"className\" : \"DemoTypical\""), std::string::npos);
    EXPECT_NE(result.out.find("\"customImageAlgorithm\""), std::string::npos);
    EXPECT_NE(result.out.find("\"imageProcessing\""), std::string::npos);
    // Array items sit four spaces deep inside the top-level object, so two adjacent entries are
    // joined by ",\n    ".
    EXPECT_NE(result.out.find("\"DemoTypical.kt\",\n    \"DemoTypicalDto.kt\""), std::string::npos);
}

TEST(MihonAnalyzeCommand, Failures) {
    testing::TemporaryDirectory directory;
    const std::string small = directory.write("Small.kt", "class A");
    // 1,900,000 bytes is under 2 MiB, but nine such files total 17,100,000 bytes, past the
    // 16,777,216-byte aggregate limit. Eight would total only 15,200,000.
    const std::string nearLimit = directory.write("Near.kt", std::string(1'900'000, ' '));
    const std::string badByte = directory.write("Bad.kt", "val a = \"\xFF\"");
    // 2,097,153 bytes is one byte past 2 MiB. It is only ever listed after Bad.kt, so its own size
    // error is never the one reported.
    const std::string tooLarge = directory.write("Large.kt", std::string(2'097'153, ' '));
    const std::string broken = fixturePath("keiyoushi-mini/src/en/brokenstring/Broken.kt");

    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string error;
    };
    // 129 copies of one path, one past the 128-input maximum. Repeating a path still counts once
    // per operand.
    std::vector<std::string> tooMany = {"mihon-analyze"};
    tooMany.insert(tooMany.end(), 129, small);
    std::vector<std::string> nineLarge = {"mihon-analyze"};
    nineLarge.insert(nineLarge.end(), 9, nearLimit);
    // The file faults of one input (size limit, links, directories, missing
    // paths) are in InputFileFaultTests.
    const std::vector<Case> cases = {
        {"too many files", tooMany, "error: tooManyInputs(maximum: 128)\n"},
        {"too many bytes together", nineLarge, "error: aggregateInputTooLarge(maximum: 16777216)\n"},
        {"not UTF-8", {"mihon-analyze", badByte}, "error: source input must be UTF-8\n"},
        {"unterminated string", {"mihon-analyze", broken}, "error: unterminatedString(line: 3)\n"},
        // The first bad file ends the command, before any analysis.
        {"first failure wins", {"mihon-analyze", small, badByte, tooLarge}, "error: source input must be UTF-8\n"},
    };
    // Each case must fail with status 1 and empty stdout, and stderr must equal the expected line
    // exactly.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto result = testing::runCommand(testCase.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, testCase.error);
    }

    // With no operands the command reports usage. Only the "error: usage: karvel " prefix is
    // checked.
    auto usage = runKarvel({"mihon-analyze"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err.rfind("error: usage: karvel ", 0), 0u) << usage.err;
}

}  // namespace
}  // namespace karvel
