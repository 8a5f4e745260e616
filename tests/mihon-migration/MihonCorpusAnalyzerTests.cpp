/*
 * Checks MihonCorpusAnalyzer, which analyzes each corpus group and records a diagnostic for each
 * group that fails. It also counts classifications and conversions to declarative definitions over
 * all groups. Groups come out stably sorted by identifier, and the conversion percentage is taken
 * over every group, failed ones included. MihonConversionDraft, the converter's result, is checked
 * for its JSON form, its required keys and its error texts. The demo fixture is the only source
 * here that converts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mihon-migration/MihonConversionDraft.h"
#include "mihon-migration/MihonCorpusAnalyzer.h"
#include "mihon-migration/MihonParsedHTTPSourceConverter.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

// The path is relative to the fixture root that testing::fixturePath resolves.
const std::string convertPath = "keiyoushi-mini/src/en/democonvert/src/example/democonvert/DemoConvert.kt";

MihonSourceInput demoConvert() {
    return {"DemoConvert.kt", testing::readFile(testing::fixturePath(convertPath))};
}

/// A source the analyzer reads but that converts into nothing.
MihonSourceInput plainSource(const std::string& name) {
    // Has only a supertype and a base URL: enough to be analyzed, and the counts below class it as
    // assisted.
    return {name + ".kt", "class " + name + " : ParsedHttpSource() {\n    override val baseUrl = \"https://x.example.org\"\n}\n"};
}

MihonCorpusGroup group(const std::string& id, std::vector<MihonSourceInput> inputs) {
    return MihonCorpusGroup{id, std::move(inputs), std::nullopt};
}

std::string printed(const JSONValue& value) { return writePrettyJSON(value); }

TEST(MihonCorpusAnalyzerTests, AnEmptyCorpusCountsNothing) {
    const auto report = MihonCorpusAnalyzer().analyze({}, std::nullopt);
    EXPECT_TRUE(report.groups.empty());
    // Summing the three counts checks in one expectation that all of them are zero.
    EXPECT_EQ(report.analyzed + report.failedAnalysis + report.convertedDefinitions, 0);
    EXPECT_EQ(report.convertedDefinitionPercent, 0.0);
    // Pretty output uses " : " separators and two-space indents, and has no revision key when the
    // revision is nullopt.
    EXPECT_EQ(printed(report.toJSON()), R"({
  "analyzed" : 0,
  "assisted" : 0,
  "convertedDefinitionPercent" : 0,
  "convertedDefinitions" : 0,
  "declarativeCandidates" : 0,
  "failedAnalysis" : 0,
  "groups" : [],
  "manualAdaptersRequired" : 0
})");
}

TEST(MihonCorpusAnalyzerTests, SortsGroupsStablyByIdentifier) {
    const auto report = MihonCorpusAnalyzer().analyze(
        {group("b/x", {plainSource("B")}), group("a/y", {plainSource("First")}),
         group("a/y", {plainSource("Second"), plainSource("Third")})},
        "r7");
    ASSERT_EQ(report.groups.size(), 3u);
    EXPECT_EQ(report.groups[0].id, "a/y");
    // The sort is stable: "First" was given before the two-file group with the same id, and it
    // stays ahead of that group.
    EXPECT_EQ(report.groups[0].analysis->className, "First");
    EXPECT_EQ(report.groups[1].id, "a/y");
    EXPECT_EQ(report.groups[1].fileCount, 2);
    EXPECT_EQ(report.groups[2].id, "b/x");
    EXPECT_EQ(report.revision, "r7");

    // Identifiers compare by the code points of their canonical forms: a decomposed
    // "é" sorts with the composed one, after every ASCII letter.
    const auto accented = MihonCorpusAnalyzer().analyze(
        {group("fr/e\xCC\x81t\xC3\xA9", {plainSource("A")}), group("fr/z", {plainSource("B")})}, std::nullopt);
    EXPECT_EQ(accented.groups[0].id, "fr/z");
}

TEST(MihonCorpusAnalyzerTests, CountsConversionsOverAllGroups) {
    const auto report = MihonCorpusAnalyzer().analyze(
        {group("en/convert", {demoConvert()}), group("en/plain", {plainSource("Plain")}), group("en/empty", {})},
        std::nullopt);
    // analyzed covers the two groups that have files; the empty group is the one failed analysis.
    EXPECT_EQ(report.analyzed, 2);
    EXPECT_EQ(report.failedAnalysis, 1);
    EXPECT_EQ(report.declarativeCandidates, 1);
    // The demo source is the declarative candidate and the plain source is assisted.
    EXPECT_EQ(report.assisted, 1);
    EXPECT_EQ(report.manualAdaptersRequired, 0);
    EXPECT_EQ(report.convertedDefinitions, 1);
    // One in three, divided before multiplying: not the 33.333333333333336 of 100/3.
    EXPECT_EQ(report.convertedDefinitionPercent, 1.0 / 3.0 * 100.0);
    EXPECT_NE(printed(report.toJSON()).find("\"convertedDefinitionPercent\" : 33.33333333333333,"), std::string::npos);

    ASSERT_EQ(report.groups.size(), 3u);
    // Sorted order is en/convert, en/empty, en/plain.
    const auto& converts = report.groups[0];
    EXPECT_EQ(converts.id, "en/convert");
    EXPECT_TRUE(converts.convertsToDeclarativeDefinition);
    EXPECT_FALSE(converts.diagnostic);
    // The survey converts from the analysis it made; the result is the converter's own.
    EXPECT_NO_THROW(MihonParsedHTTPSourceConverter().convert({demoConvert()}));

    const auto& failed = report.groups[1];
    EXPECT_EQ(failed.id, "en/empty");
    EXPECT_EQ(failed.fileCount, 0);
    EXPECT_FALSE(failed.analysis);
    EXPECT_FALSE(failed.convertsToDeclarativeDefinition);
    // A group with no files gets the noInput diagnostic and no analysis.
    EXPECT_EQ(failed.diagnostic, "noInput");
    EXPECT_FALSE(report.groups[2].convertsToDeclarativeDefinition);
}

TEST(MihonCorpusAnalyzerTests, RecordsEachFailedAnalysisAndGoesOn) {
    // 129 inputs is one over the limit of 128; the group's fileCount still reports all of them.
    std::vector<MihonSourceInput> tooMany(129, plainSource("Many"));
    const auto report = MihonCorpusAnalyzer().analyze(
        {group("a/broken", {{"Broken.kt", "class Broken {\n  val s = \"open\n}\n"}}), group("a/many", tooMany),
         group("b/fine", {demoConvert()})},
        std::nullopt);
    ASSERT_EQ(report.groups.size(), 3u);
    EXPECT_EQ(report.groups[0].diagnostic, "unterminatedString(line: 2)");
    EXPECT_EQ(report.groups[1].diagnostic, "tooManyInputs(maximum: 128)");
    EXPECT_EQ(report.groups[1].fileCount, 129);
    EXPECT_TRUE(report.groups[2].convertsToDeclarativeDefinition);
    // Both failures are counted, and analysis still goes on to the third group.
    EXPECT_EQ(report.failedAnalysis, 2);
    EXPECT_EQ(report.analyzed, 1);

    const auto json = report.toJSON();
    const auto& groups = json.find("groups")->array();
    // A failed group writes a diagnostic and no analysis key, and a successful group writes the
    // reverse; revision is absent because none was given.
    EXPECT_EQ(groups[0].find("analysis"), nullptr);
    EXPECT_NE(groups[0].find("diagnostic"), nullptr);
    EXPECT_NE(groups[2].find("analysis"), nullptr);
    EXPECT_EQ(groups[2].find("diagnostic"), nullptr);
    EXPECT_EQ(json.find("revision"), nullptr);

    // The report reads back as it was written.
    EXPECT_EQ(MihonCorpusReport::fromJSON(JSONField(json)), report);
}

TEST(MihonConversionDraftTests, CodesAllThreeKeys) {
    auto draft = MihonParsedHTTPSourceConverter().convert({demoConvert()});
    const std::string text = printed(draft.toJSON());
    // Sorted keys: definition, manifestDraft, reviewReasons; "/" unescaped.
    const auto definition = text.find("\n  \"definition\" :");
    const auto manifest = text.find("\n  \"manifestDraft\" :");
    // The demo conversion has contentMetadataReview as its only review reason.
    const auto reasons = text.find("\n  \"reviewReasons\" : [\n    \"contentMetadataReview\"\n  ]");
    EXPECT_LT(definition, manifest);
    EXPECT_LT(manifest, reasons);
    EXPECT_NE(reasons, std::string::npos);
    EXPECT_NE(text.find("\"https://demo.example.org/search\""), std::string::npos);
    EXPECT_EQ(decodeJSON(text, MihonConversionDraft::fromJSON), draft);

    // With no reasons, reviewReasons is still written, as an empty array.
    draft.reviewReasons.clear();
    EXPECT_NE(printed(draft.toJSON()).find("\"reviewReasons\" : []"), std::string::npos);

    auto reordered = draft;
    reordered.reviewReasons = {MihonManualReason::missingBaseURL, MihonManualReason::dynamicBaseURL};
    auto swapped = reordered;
    std::swap(swapped.reviewReasons[0], swapped.reviewReasons[1]);
    // Equality is order-sensitive for review reasons, unlike the capabilities set of a manifest
    // draft.
    EXPECT_NE(reordered, swapped);

    auto document = draft.toJSON();
    JSONValue::Object members;
    for (const auto& member : document.object()) {
        if (member.first != "definition") members.push_back(member);
    }
    auto withoutDefinition = JSONValue::object(members);
    // definition is required when decoding.
    EXPECT_THROW(MihonConversionDraft::fromJSON(JSONField(withoutDefinition)), JSONDecodingError);
    // An unknown raw reason also fails decoding.
    document.set("reviewReasons", JSONValue::array({"needsLove"}));
    EXPECT_THROW(MihonConversionDraft::fromJSON(JSONField(document)), JSONDecodingError);
}

TEST(MihonConversionDraftTests, ErrorsDescribeThemselvesInTextualForm) {
    EXPECT_EQ(MihonConversionError::notDeclarativeCandidate().description(), "notDeclarativeCandidate");
    // Quotes inside the argument are escaped within the quoted text.
    EXPECT_EQ(MihonConversionError::unsupportedTemplate("missing \"x\"").description(),
              "unsupportedTemplate(\"missing \\\"x\\\"\")");
    // Equality compares the message as well as the kind of error.
    EXPECT_EQ(MihonConversionError::unsupportedTemplate("a"), MihonConversionError::unsupportedTemplate("a"));
    EXPECT_FALSE(MihonConversionError::unsupportedTemplate("a") == MihonConversionError::unsupportedTemplate("b"));
}

}  // namespace
}  // namespace karvel
