/*
 * Checks the fixture-health command end to end. The fixture source passes all five checks, so the
 * printed report must equal the document `passedDocument` rebuilds once the run's time and
 * durations are taken from the output or pinned by the harness clock. A third test holds that any
 * operand gets the generic usage error. The last test drives `SourceHealthRunner` directly with a
 * probe that finds nothing, to see how the command's report form writes a failed check.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/CommandHarness.h"
#include "cli/Output.h"
#include "fixture/FixtureMangaSource.h"
#include "health/SourceHealthRunner.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::runKarvel;

/// The report with every check passed; `checkedAt` and the durations vary per run.
std::string passedDocument(const std::string& checkedAt, const std::string (&durations)[5]) {
    // The report lists its checks in this order, and the document is compared byte for byte, so
    // reordering these names fails every test that uses it.
    static const char* const checks[] = {"search", "mangaDetails", "chapters", "pages", "firstImage"};
    std::string text = "{\n  \"checkedAt\" : \"" + checkedAt + "\",\n  \"checks\" : [\n";
    for (int i = 0; i < 5; ++i) {
        text += "    {\n      \"check\" : \"" + std::string(checks[i]) + "\",\n";
        text += "      \"durationMilliseconds\" : " + durations[i] + ",\n";
        text += "      \"outcome\" : {\n        \"kind\" : \"passed\"\n      }\n    }";
        // Only the fifth entry goes without a comma, matching the pretty-printed array; for i == 4
        // just the newline is appended.
        text += i < 4 ? ",\n" : "\n";
    }
    text += "  ],\n  \"sourceID\" : \"dev.tessarine.fixture\",\n  \"sourceVersion\" : \"1.0.0\",\n"
            "  \"status\" : \"operational\"\n}\n";
    return text;
}

TEST(FixtureHealthCommandTests, PrintsTheReportOfAnOperationalFixture) {
    const auto result = runKarvel({"fixture-health"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    // Only the time of the run and the durations may differ from the fixed document.
    std::smatch found;
    // Only whole seconds with a trailing Z match, so a time with a fraction or an offset fails
    // here, before the full comparison.
    const std::regex checkedAt(R"re("checkedAt" : "(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")re");
    ASSERT_TRUE(std::regex_search(result.out, found, checkedAt)) << result.out;
    const std::string time = found[1];
    std::string durations[5];
    const std::regex duration(R"re("durationMilliseconds" : (\d+),)re");
    auto it = std::sregex_iterator(result.out.begin(), result.out.end(), duration);
    // Takes the first five durations in output order, which is the order of the checks in
    // `passedDocument`; fewer than five stops the test rather than leaving an empty string to
    // compare.
    for (int i = 0; i < 5; ++i, ++it) {
        ASSERT_NE(it, std::sregex_iterator()) << result.out;
        durations[i] = (*it)[1];
    }
    EXPECT_EQ(result.out, passedDocument(time, durations));
}

TEST(FixtureHealthCommandTests, PrintsTheWholeReportUnderAFixedClock) {
    testing::CommandHarness harness;  // 2026-12-13T09:30:00.75Z
    const auto result = harness.run({"fixture-health"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Under the harness clock no time passes during a check, so every duration prints as 0.
    const std::string zero[5] = {"0", "0", "0", "0", "0"};
    EXPECT_EQ(result.out, passedDocument("2026-12-13T09:30:00Z", zero));
}

TEST(FixtureHealthCommandTests, TakesNoOperand) {
    // The same usage error as an unknown command word.
    const auto usage = runKarvel({"no-such-command"}).err;
    ASSERT_TRUE(usage.starts_with("error: usage: karvel ")) << usage;
    // Both one and two extra operands are misuse, even an operand the fixture source could search
    // for.
    for (const auto& arguments : {std::vector<std::string>{"fixture-health", "x"},
                                  std::vector<std::string>{"fixture-health", "Clockwork", "y"}}) {
        const auto result = runKarvel(arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, usage);
        EXPECT_EQ(result.status, 1);
    }
}

/// A probe that finds no bytes at all.
class EmptyImageProbe final : public SourceImageProbing {
public:
    // Returning 0 bytes makes only the firstImage check fail with contentUnavailable while the
    // other four pass, which yields the partialOutage status checked at the end.
    std::int64_t probe(const SourcePage&, const PageContext&) override { return 0; }
};

// The command's own report holds no "/"; a failed check's details do, in the
// form the command prints reports.
TEST(FixtureHealthCommandTests, ReportFormWritesSlashesEscapedAndTheTimeAsISO8601) {
    FixtureMangaSource source;
    EmptyImageProbe probe;
    // The clock holds a fraction of a second that must vanish from checkedAt, as the starts_with
    // check below expects.
    FixedClock clock(Date{1797154200.75});  // 2026-12-13T09:30:00.75Z
    const auto report = SourceHealthRunner(clock).run(source, "Clockwork", probe);
    const auto document =
        cli::formatJSONDocument(report.toJSON(DateCoding::iso8601), cli::escapedSlashReportJSONOptions);
    EXPECT_TRUE(document.starts_with("{\n  \"checkedAt\" : \"2026-12-13T09:30:00Z\",\n")) << document;
    const std::string firstImage =
        "    {\n"
        "      \"check\" : \"firstImage\",\n"
        "      \"durationMilliseconds\" : 0,\n"
        "      \"outcome\" : {\n"
        "        \"code\" : \"contentUnavailable\",\n"
        "        \"details\" : \"contentUnavailable (https:\\/\\/fixture.invalid\\/images\\/page-1.jpg)\",\n"
        "        \"kind\" : \"failed\"\n"
        "      }\n"
        "    }\n"
        "  ],\n";
    EXPECT_NE(document.find(firstImage), std::string::npos) << document;
    EXPECT_TRUE(document.ends_with("\"status\" : \"partialOutage\"\n}\n")) << document;
}

}  // namespace
}  // namespace karvel
