/*
 * Checks the JSON form of source health outcomes and reports: which optional fields get written,
 * how equality treats them, how dates follow the caller's DateCoding, and how strictly decoding
 * rejects bad input. Every encoding is written with sorted keys so that whole strings can be
 * compared. Decoding goes through decodeJSON with the type's fromJSON, so a failure names the path
 * of the bad field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "health/SourceHealthReport.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Sorted keys fix the output order, which the exact string expectations rely on.
std::string compact(const JSONValue& value) { return writeJSON(value, {.sortedKeys = true}); }

SourceHealthOutcome decodeOutcome(std::string_view text) {
    return decodeJSON(text, [](const JSONField& f) { return SourceHealthOutcome::fromJSON(f); });
}

// The DateCoding is passed through, so decoding must use the same form the report was encoded
// with.
SourceHealthReport decodeReport(std::string_view text, DateCoding dates) {
    return decodeJSON(text, [dates](const JSONField& f) { return SourceHealthReport::fromJSON(f, dates); });
}

// Returns the description of a thrown Error, or the marker text when decoding succeeds; exceptions
// of other types are not caught.
template <class F>
std::string failureOf(F&& decode) {
    try {
        decode();
    } catch (const Error& error) {
        return error.description();
    }
    return "<no error>";
}

// A broken run: search passes, details time out after 3000 ms, and the three later checks are
// skipped with zero duration.
SourceHealthReport sampleReport() {
    SourceHealthReport report;
    report.sourceID = "dev.example.source";
    report.sourceVersion = SemanticVersion(1, 0, 0);
    report.checkedAt = Date{1797154200};  // 2026-12-13T09:30:00Z
    report.status = SourceHealthStatus::broken;
    report.checks = {
        {SourceHealthCheck::search, SourceHealthOutcome::passed(), 12},
        {SourceHealthCheck::mangaDetails, SourceHealthOutcome::failed("timeout", "timeout"), 3000},
        {SourceHealthCheck::chapters, SourceHealthOutcome::skipped("dependencyFailed"), 0},
        {SourceHealthCheck::pages, SourceHealthOutcome::skipped("dependencyFailed"), 0},
        {SourceHealthCheck::firstImage, SourceHealthOutcome::skipped("dependencyFailed"), 0},
    };
    return report;
}

TEST(SourceHealthOutcomeTests, EncodesOnlyWhatIsPresent) {
    const struct {
        SourceHealthOutcome outcome;
        std::string json;
    } cases[] = {
        {SourceHealthOutcome::passed(), R"({"kind":"passed"})"},
        {SourceHealthOutcome::failed("timeout", std::nullopt), R"({"code":"timeout","kind":"failed"})"},
        {SourceHealthOutcome::failed("parseFailed", ""), R"({"code":"parseFailed","details":"","kind":"failed"})"},
        {SourceHealthOutcome::failed("unknown", "boom"), R"({"code":"unknown","details":"boom","kind":"failed"})"},
        {SourceHealthOutcome::skipped("dependencyFailed"), R"({"kind":"skipped","reason":"dependencyFailed"})"},
    };
    // Each case checks both directions: the encoding leaves out absent optional fields, and
    // decoding that exact text gives back an equal outcome.
    for (const auto& c : cases) {
        EXPECT_EQ(compact(c.outcome.toJSON()), c.json);
        EXPECT_EQ(decodeOutcome(c.json), c.outcome) << c.json;
    }
}

TEST(SourceHealthOutcomeTests, EqualityTellsEmptyDetailsFromNone) {
    const auto none = SourceHealthOutcome::failed("parseFailed", std::nullopt);
    const auto empty = SourceHealthOutcome::failed("parseFailed", "");
    // A missing details value and an empty one are different outcomes, and each survives a round
    // trip as it was.
    EXPECT_NE(none, empty);
    EXPECT_EQ(decodeOutcome(compact(empty.toJSON())), empty);
    EXPECT_EQ(decodeOutcome(compact(none.toJSON())).details(), std::nullopt);
    EXPECT_EQ(decodeOutcome(R"({"kind":"passed"})"), SourceHealthOutcome::passed());
    EXPECT_NE(SourceHealthOutcome::failed("a", "x"), SourceHealthOutcome::failed("b", "x"));
    EXPECT_NE(SourceHealthOutcome::skipped("dependencyFailed"), SourceHealthOutcome::skipped("other"));
    // A passed kind carrying a code is not `passed`: the status rule compares whole outcomes.
    EXPECT_NE(decodeOutcome(R"({"kind":"passed","code":"x"})"), SourceHealthOutcome::passed());
    // null is an absent optional; unknown keys are ignored.
    EXPECT_EQ(decodeOutcome(R"({"kind":"passed","details":null,"extra":1})"), SourceHealthOutcome::passed());
}

TEST(SourceHealthReportTests, EncodesEveryFieldWithTheCallersDateForm) {
    const auto report = sampleReport();
    const std::string checks =
        R"("checks":[{"check":"search","durationMilliseconds":12,"outcome":{"kind":"passed"}},)"
        R"({"check":"mangaDetails","durationMilliseconds":3000,"outcome":{"code":"timeout","details":"timeout","kind":"failed"}},)"
        R"({"check":"chapters","durationMilliseconds":0,"outcome":{"kind":"skipped","reason":"dependencyFailed"}},)"
        R"({"check":"pages","durationMilliseconds":0,"outcome":{"kind":"skipped","reason":"dependencyFailed"}},)"
        R"({"check":"firstImage","durationMilliseconds":0,"outcome":{"kind":"skipped","reason":"dependencyFailed"}}],)";
    // In ISO 8601 form checkedAt is written as text, and the top-level keys come out in sorted
    // order around the checks array.
    EXPECT_EQ(compact(report.toJSON(DateCoding::iso8601)),
              R"({"checkedAt":"2026-12-13T09:30:00Z",)" + checks +
                  R"("sourceID":"dev.example.source","sourceVersion":"1.0.0","status":"broken"})");
    // The default form is seconds since 2001-01-01.
    EXPECT_EQ(*report.toJSON().find("checkedAt"), JSONValue(1797154200.0 - 978307200.0));

    // Each date form must decode with its own DateCoding to give back an equal report.
    for (const auto dates : {DateCoding::iso8601, DateCoding::referenceSeconds}) {
        const auto decoded = decodeReport(compact(report.toJSON(dates)), dates);
        EXPECT_EQ(decoded, report);
        // A skipped check keeps its duration and reason.
        EXPECT_EQ(decoded.checks[2].durationMilliseconds, 0);
        EXPECT_EQ(decoded.checks[2].outcome.reason(), "dependencyFailed");
    }
}

TEST(SourceHealthReportTests, EqualityComparesEveryField) {
    const auto report = sampleReport();
    auto other = report;
    EXPECT_EQ(other, report);
    // A shift of one millisecond in checkedAt already makes the reports unequal, so dates compare
    // exactly.
    other.checkedAt.secondsSince1970 += 0.001;
    EXPECT_NE(other, report);
    // Each change is made to a fresh copy of the report, so every inequality comes from that one
    // field.
    other = report;
    other.sourceVersion = SemanticVersion(1, 0, 1);
    EXPECT_NE(other, report);
    other = report;
    other.checks.pop_back();
    EXPECT_NE(other, report);
    other = report;
    other.checks[0].durationMilliseconds = 13;
    EXPECT_NE(other, report);
    other = report;
    other.status = SourceHealthStatus::partialOutage;
    EXPECT_NE(other, report);
}

TEST(SourceHealthReportTests, DecodingIsStrict) {
    // A valid report whose extra top-level key must be ignored; each failing case below comes from
    // it by one text replacement.
    const std::string good =
        R"({"sourceID":"a","sourceVersion":"1.0.0","checkedAt":"2026-12-13T09:30:00Z","status":"operational",)"
        R"("checks":[{"check":"search","durationMilliseconds":5,"outcome":{"kind":"passed"}}],"extra":true})";
    const auto decoded = decodeReport(good, DateCoding::iso8601);
    EXPECT_EQ(decoded.sourceVersion, SemanticVersion(1, 0, 0));
    ASSERT_EQ(decoded.checks.size(), 1u);
    EXPECT_EQ(decoded.checks[0].durationMilliseconds, 5);

    // Replaces the first occurrence only, and each from string has to appear in good.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Enum values match case-sensitively, sourceVersion must be a string of three parts, every key
    // is required, and durationMilliseconds must be a JSON integer. Each error names the path down
    // to the failing field, array indices included.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {replace(R"("status":"operational")", R"("status":"Operational")"),
         R"(JSON decoding failed at status: unknown value "Operational")"},
        {replace(R"("kind":"passed")", R"("kind":"Passed")"),
         R"(JSON decoding failed at checks[0].outcome.kind: unknown value "Passed")"},
        {replace(R"("check":"search")", R"("check":"Search")"),
         R"(JSON decoding failed at checks[0].check: unknown value "Search")"},
        {replace(R"("sourceVersion":"1.0.0")", R"("sourceVersion":{"major":1,"minor":0,"patch":0})"),
         "JSON decoding failed at sourceVersion: expected string, found object"},
        {replace(R"("sourceVersion":"1.0.0")", R"("sourceVersion":"1.0")"),
         "JSON decoding failed at sourceVersion: Expected semantic version in MAJOR.MINOR.PATCH form"},
        {replace(R"("sourceID":"a",)", ""), "JSON decoding failed at sourceID: missing key"},
        {replace(R"("durationMilliseconds":5,)", ""),
         "JSON decoding failed at checks[0].durationMilliseconds: missing key"},
        {replace(R"("durationMilliseconds":5)", R"("durationMilliseconds":"5")"),
         "JSON decoding failed at checks[0].durationMilliseconds: expected integer, found string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf([&] { decodeReport(c.text, DateCoding::iso8601); }), c.error) << c.text;
    }
}

}  // namespace
}  // namespace karvel
