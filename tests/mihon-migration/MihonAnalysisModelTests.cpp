/*
 * Checks the JSON coding of MihonSourceAnalysis, MihonManifestDraft and MihonMigrationBatchReport.
 * It covers the exact written text, round trips through decodeJSON, which fields may be absent,
 * decoding errors and their paths, and the raw names and ordering of the analysis enums. sample()
 * builds one fully filled analysis, which most tests start from or change.
 */
#include <gtest/gtest.h>

#include <string>

#include "mihon-migration/MihonMigrationBatchReport.h"
#include "mihon-migration/MihonSourceAnalysis.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Every field is set, so a round trip covers each key; the draft's name, language and baseURL are
// optional, and DraftWithoutOptionals shows them left out.
MihonSourceAnalysis sample() {
    MihonSourceAnalysis analysis;
    analysis.inputPaths = {"a/B.kt"};
    analysis.className = "B";
    analysis.supertypes = {"HttpSource"};
    analysis.classification = MihonMigrationClassification::declarativeCandidate;
    // The values are positional: the JSON below shows chapters as the only false flag, so chapters
    // is the third member, and evidence is last.
    analysis.operationCoverage = {true, true, false, true, {"searchManga"}};
    analysis.features = {MihonFeature::cookies, MihonFeature::htmlParsing};
    analysis.manualReasons = {MihonManualReason::contentMetadataReview};
    analysis.manifestDraft.idCandidate = "en.b";
    analysis.manifestDraft.name = "B";
    analysis.manifestDraft.language = "en";
    analysis.manifestDraft.baseURL = URL::parse("https://b.example.org");
    analysis.manifestDraft.allowedDomains = {"b.example.org"};
    // Given as cookies then network but written as network then cookies, so the written order is
    // the set's own order, not the order of insertion.
    analysis.manifestDraft.capabilities = {SourceCapability::cookies, SourceCapability::network};
    return analysis;
}

MihonSourceAnalysis decode(const std::string& text) {
    return decodeJSON(text, [](const JSONField& field) { return MihonSourceAnalysis::fromJSON(field); });
}

TEST(MihonAnalysisModel, RoundTrip) {
    auto analysis = sample();
    auto text = writeJSON(analysis.toJSON(), {.sortedKeys = true, .unescapedSlashes = true});
    EXPECT_EQ(text,
              R"({"classification":"declarativeCandidate","className":"B","features":["cookies","htmlParsing"],)"
              R"("inputPaths":["a/B.kt"],"manifestDraft":{"allowedDomains":["b.example.org"],)"
              R"("baseURL":"https://b.example.org","capabilities":["network","cookies"],"idCandidate":"en.b",)"
              R"("language":"en","name":"B"},"manualReasons":["contentMetadataReview"],)"
              R"("operationCoverage":{"chapters":false,"evidence":["searchManga"],"mangaDetails":true,"pages":true,)"
              R"("search":true},"supertypes":["HttpSource"]})");
    EXPECT_EQ(decode(text), analysis);
}

TEST(MihonAnalysisModel, DecodingFailures) {
    auto json = sample().toJSON();
    // An unknown raw classification fails to decode, and the error path names the offending key.
    json.set("classification", "candidate");
    auto text = writeJSON(json, {});
    try {
        decode(text);
        FAIL();
    } catch (const JSONDecodingError& error) {
        EXPECT_EQ(error.path(), "classification");
    }
    auto withoutDraft = sample().toJSON();
    JSONValue::Object members;
    // Copies every member except manifestDraft, which shows that the draft is required when
    // decoding.
    for (const auto& member : withoutDraft.object()) {
        if (member.first != "manifestDraft") members.push_back(member);
    }
    EXPECT_THROW(decode(writeJSON(JSONValue::object(members), {})), JSONDecodingError);

    // A base URL that is no URL fails with the text every record's URL field uses.
    auto badURL = writeJSON(sample().toJSON(), {.unescapedSlashes = true});
    badURL.replace(badURL.find("https://b.example.org"), 21, "https://b example.org");
    try {
        decode(badURL);
        FAIL();
    } catch (const JSONDecodingError& error) {
        EXPECT_EQ(error.description(), "JSON decoding failed at manifestDraft.baseURL: Invalid URL string.");
    }
}

TEST(MihonAnalysisModel, DraftWithoutOptionals) {
    MihonManifestDraft draft;
    draft.idCandidate = "multi.unknown";
    draft.capabilities = {SourceCapability::network};
    // An unset name, language and baseURL are left out, while allowedDomains is written even when
    // it is empty.
    EXPECT_EQ(writeJSON(draft.toJSON(), {.sortedKeys = true}),
              R"({"allowedDomains":[],"capabilities":["network"],"idCandidate":"multi.unknown"})");
}

TEST(MihonAnalysisModel, EqualityIgnoresCapabilityOrder) {
    auto a = sample();
    auto b = sample();
    b.manifestDraft.capabilities.clear();
    b.manifestDraft.capabilities.insert(SourceCapability::network);
    b.manifestDraft.capabilities.insert(SourceCapability::cookies);
    EXPECT_EQ(a, b);
    // The text also has no className, which may be absent, and the repeated "cookies" folds into
    // one set member.
    auto text = R"({"classification":"assisted","features":[],"inputPaths":[],"manualReasons":[],)"
                R"("manifestDraft":{"allowedDomains":[],"capabilities":["cookies","network","cookies"],"idCandidate":"x"},)"
                R"("operationCoverage":{"chapters":false,"evidence":[],"mangaDetails":false,"pages":false,"search":false},)"
                R"("supertypes":[]})";
    EXPECT_EQ(decode(text).manifestDraft.capabilities.size(), 2u);
}

TEST(MihonAnalysisModel, EnumerationsAndOrder) {
    EXPECT_EQ(mihonFeatureFromRaw("jsonAPI"), MihonFeature::jsonAPI);
    EXPECT_EQ(mihonFeatureFromRaw("JSONAPI"), std::nullopt);
    EXPECT_EQ(mihonManualReasonFromRaw("dynamicBaseURL"), MihonManualReason::dynamicBaseURL);
    EXPECT_EQ(mihonMigrationClassificationFromRaw("assisted"), MihonMigrationClassification::assisted);
    EXPECT_EQ(mihonMigrationClassificationFromRaw("other"), std::nullopt);
    EXPECT_TRUE(MihonFeature::graphql < MihonFeature::htmlParsing);
    EXPECT_TRUE(MihonManualReason::dynamicBaseURL < MihonManualReason::dynamicRequestSigning);
    EXPECT_TRUE(MihonManualReason::missingBaseURL >= MihonManualReason::missingBaseURL);
}

TEST(MihonAnalysisModel, BatchReport) {
    // An empty batch gives 0 percent, not the NaN that 0/0 would produce.
    auto empty = MihonMigrationBatchReport::summarizing({});
    EXPECT_EQ(writeJSON(empty.toJSON(), {.sortedKeys = true}),
              R"({"analyses":[],"assisted":0,"declarativeCandidatePercent":0,"declarativeCandidates":0,)"
              R"("manualAdaptersRequired":0})");
    auto candidate = sample();
    auto other = sample();
    other.classification = MihonMigrationClassification::assisted;
    auto report = MihonMigrationBatchReport::summarizing({candidate, other, other});
    // One candidate in three, computed as count / total * 100, which prints as 33.33333333333333.
    EXPECT_EQ(report.declarativeCandidatePercent, 1.0 / 3.0 * 100);
    auto text = writeJSON(report.toJSON(), {.sortedKeys = true});
    EXPECT_NE(text.find("\"declarativeCandidatePercent\":33.33333333333333"), std::string::npos);
    auto decoded =
        decodeJSON(text, [](const JSONField& field) { return MihonMigrationBatchReport::fromJSON(field); });
    EXPECT_EQ(decoded, report);
}

}  // namespace
}  // namespace karvel
