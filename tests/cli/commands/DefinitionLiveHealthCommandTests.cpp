/*
 * Tests the definition-live-health command, run in process through `LiveRun` and as the built
 * program through `runKarvel`. `scriptHealthyRun` answers the five checks (search, details,
 * chapters, pages, first image), and `reportDocument` builds the JSON report text expected on
 * stdout. After the report, the command either probes the latest feed or, for a definition without
 * one, catalogue pages 1 and 2, and the tests check the line it prints for each. Other tests cover
 * the order of input checks before any request, query trimming and its 1 to 256 byte limit, and
 * the operand count. `Inputs` writes altered copies of the fixtures into a temporary directory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/CommandHarness.h"
#include "cli/CLIError.h"
#include "support/FakeHTTPTransport.h"
#include "support/ProviderTestSite.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

namespace site = testing::providertest;
using testing::CommandHarness;
using testing::FakeHTTPTransport;
using testing::runKarvel;
using testing::TemporaryDirectory;

const std::string queryError = "error: health-check query must contain 1 to 256 UTF-8 bytes\n";
const std::string dash = " \xE2\x80\x94 ";

// Repeats `unit` `times` times to build byte-length boundaries. For example, 85 three-byte units
// plus "a" make exactly 256 bytes.
std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

/// The report of a run under the harness's clock (every duration 0) whose first
/// four checks passed; `firstImage` is the last check's outcome members.
std::string reportDocument(const std::string& status, const std::string& firstImage = "\"kind\" : \"passed\"") {
    // The expected text must match byte for byte, including the key order, two-space indentation
    // and the " : " spacing.
    static const char* const checks[] = {"search", "mangaDetails", "chapters", "pages", "firstImage"};
    std::string text = "{\n  \"checkedAt\" : \"2026-12-13T09:30:00Z\",\n  \"checks\" : [\n";
    // The first four checks always pass; the fifth takes `firstImage` as its outcome members.
    for (int i = 0; i < 5; ++i) {
        text += "    {\n      \"check\" : \"" + std::string(checks[i]) + "\",\n";
        text += "      \"durationMilliseconds\" : 0,\n";
        text += "      \"outcome\" : {\n        " + (i < 4 ? std::string("\"kind\" : \"passed\"") : firstImage) +
                "\n      }\n    }";
        // A comma follows every check object except the last.
        text += i < 4 ? ",\n" : "\n";
    }
    text += "  ],\n  \"sourceID\" : \"en.example\",\n  \"sourceVersion\" : \"1.0.0\",\n  \"status\" : \"" + status +
            "\"\n}\n";
    return text;
}

struct LiveRun {
    std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>();
    CommandHarness harness;

    LiveRun() { harness.transport = transport; }
    // The default query matches the one given to `scriptHealthyRun`, so the scripted search URL is
    // the one the command asks for.
    testing::CommandRun run(const std::string& definition, const std::string& query = "Clockwork") {
        return harness.run({"definition-live-health", site::manifestPath(), definition, query});
    }
};

// The latest feed has four items, but only the first three titles are shown, joined by ", ". Its
// request comes after the five check requests.
TEST(DefinitionLiveHealthCommand, PrintsTheReportThenTheLatestFeed) {
    LiveRun live;
    site::scriptHealthyRun(*live.transport, "Clockwork");
    live.transport->respond(site::latestURL(1),
                            site::listBody({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}}, true));
    const auto result = live.run(site::definitionPath());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, reportDocument("operational") + "latest: 4 items" + dash + "A, B, C\n");
    EXPECT_EQ(live.transport->requestLines(),
              (std::vector<std::string>{"GET " + site::searchURL("Clockwork"), "GET " + site::url("/manga/m1"),
                                        "GET " + site::url("/manga/m1/chapters"),
                                        "GET " + site::url("/chapters/c1/pages"), std::string("GET ") + site::imageURL,
                                        "GET " + site::latestURL(1)}));
    for (const auto& call : live.transport->calls()) EXPECT_EQ(call.request.value("User-Agent"), "Tessarine/1");
}

// An empty latest page still prints the separator, followed by nothing.
TEST(DefinitionLiveHealthCommand, AnEmptyLatestPageEndsWithTheSeparator) {
    LiveRun live;
    site::scriptHealthyRun(*live.transport, "Clockwork");
    live.transport->respond(site::latestURL(1), site::listBody({}));
    const auto result = live.run(site::definitionPath());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, reportDocument("operational") + "latest: 0 items" + dash + "\n");
}

// The provider's titles are written with their control characters escaped; the
// report document keeps JSON's own escapes.
TEST(DefinitionLiveHealthCommand, WritesTheProvidersControlCharactersEscaped) {
    // The first case's definition has a latest feed, joined with ", ". The second uses the browse
    // definition, whose catalogue pages are searches with an empty query, joined with " | ". Page
    // 2 is scripted for both cases, but only the catalogue asks for it.
    const struct Case {
        std::string definition;
        std::string firstPage;
        std::string line;
    } cases[] = {
        {site::definitionPath(), site::latestURL(1), "latest: 2 items" + dash + "A\\u{1b}[1m, B\\nC\\u{85}D\n"},
        {site::browseDefinitionPath(), site::searchURL("", 1),
         "catalogue p1: 2 items, next false" + dash + "A\\u{1b}[1m | B\\nC\\u{85}D\n" +
             "catalogue p2: 0 items, next false" + dash + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstPage);
        LiveRun live;
        site::scriptHealthyRun(*live.transport, "Clockwork");
        live.transport->respond(c.firstPage, site::listBody({{"a", "A\x1b[1m"}, {"b", "B\nC\xC2\x85" "D"}}));
        live.transport->respond(site::searchURL("", 2), site::listBody({}));
        const auto result = live.run(c.definition);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, reportDocument("operational") + c.line);
    }
}

// A failed latest feed ends the run with status 1 and its own line on standard
// error, without an error line; the report stays printed.
TEST(DefinitionLiveHealthCommand, AFailedLatestFeedEndsWithStatusOne) {
    // A failed latest feed writes its own "FAILED" line on stderr with no "error:" prefix, and
    // exits with 1.
    LiveRun live;
    site::scriptHealthyRun(*live.transport, "Clockwork");
    live.transport->respond(site::latestURL(1), 404);
    const auto result = live.run(site::definitionPath());
    EXPECT_EQ(result.out, reportDocument("operational"));
    EXPECT_EQ(result.err, "latest: FAILED contentUnavailable\n");
    EXPECT_EQ(result.status, 1);
}

// Without a latest feed, the catalogue is probed. The requests are five checks and then pages 1
// and 2, at indices 5 and 6.
TEST(DefinitionLiveHealthCommand, WithoutALatestFeedProbesCataloguePagesOneAndTwo) {
    LiveRun live;
    site::scriptHealthyRun(*live.transport, "Clockwork");
    live.transport->respond(site::searchURL("", 1), site::listBody({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
    live.transport->respond(site::searchURL("", 2), site::listBody({}));
    const auto result = live.run(site::browseDefinitionPath());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Page 2 is asked for although page 1 announced no next page.
    EXPECT_EQ(result.out, reportDocument("operational") + "catalogue p1: 3 items, next false" + dash + "A | B\n" +
                              "catalogue p2: 0 items, next false" + dash + "\n");
    const auto lines = live.transport->requestLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "GET " + site::searchURL("", 1));
    EXPECT_EQ(lines[6], "GET " + site::searchURL("", 2));
}

// A failed catalogue page is a stdout line with status 0, and page 2 is still asked for.
TEST(DefinitionLiveHealthCommand, AFailedCataloguePageIsALineAndTheNextPageFollows) {
    LiveRun live;
    site::scriptHealthyRun(*live.transport, "Clockwork");
    live.transport->respond(site::searchURL("", 1), 404);
    live.transport->respond(site::searchURL("", 2), site::listBody({{"x", "X"}}, true));
    const auto result = live.run(site::browseDefinitionPath());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, reportDocument("operational") + "catalogue p1: FAILED contentUnavailable\n" +
                              "catalogue p2: 1 items, next true" + dash + "X\n");
}

// An empty image body fails only the first-image check. The status becomes partialOutage while the
// exit stays 0, and the details name the image URL.
TEST(DefinitionLiveHealthCommand, AnEmptyImageIsAPartialOutageWithItsAddressInTheDetails) {
    LiveRun live;
    site::scriptHealthyRun(*live.transport, "Clockwork", "");
    live.transport->respond(site::latestURL(1), site::listBody({{"a", "A"}}));
    const auto result = live.run(site::definitionPath());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, reportDocument("partialOutage",
                                         "\"code\" : \"contentUnavailable\",\n"
                                         "        \"details\" : \"contentUnavailable (https://provider.test/i/1.jpg)\",\n"
                                         "        \"kind\" : \"failed\"") +
                              "latest: 1 items" + dash + "A\n");
}

// Each operand is trimmed before the search. The first case loses its leading and trailing bytes,
// and the second loses its spaces, leaving exactly 256 bytes. The third is already 256 bytes and
// is kept, and the fourth is sent as it is.
TEST(DefinitionLiveHealthCommand, TheSearchGetsTheTrimmedQuery) {
    const struct {
        std::string operand;
        std::string query;
    } cases[] = {
        {"\xC2\xA0" "abc\xE2\x80\xA8", "abc"},
        {"  " + repeated("a", 256) + " ", repeated("a", 256)},
        {repeated("\xE2\x82\xAC", 85) + "a", repeated("\xE2\x82\xAC", 85) + "a"},
        {"\xE2\x80\x8B", "\xE2\x80\x8B"},
    };
    for (const auto& c : cases) {
        LiveRun live;
        site::scriptHealthyRun(*live.transport, c.query);
        live.transport->respond(site::latestURL(1), site::listBody({}));
        const auto result = live.run(site::definitionPath(), c.operand);
        EXPECT_EQ(result.status, 0) << c.operand;
        ASSERT_FALSE(live.transport->requestLines().empty());
        EXPECT_EQ(live.transport->requestLines().front(), "GET " + site::searchURL(c.query));
    }
}

/// Copies of the fixtures with one text replaced.
struct Inputs {
    // Holds the altered copies for as long as the Inputs object lives.
    TemporaryDirectory directory;

    std::string manifestWith(std::string_view from, std::string_view to) {
        return changed(site::manifestPath(), "manifest.json", from, to);
    }
    std::string definitionWith(std::string_view from, std::string_view to) {
        return changed(site::definitionPath(), "definition.json", from, to);
    }
    // A path in the directory that is never written, so the command finds no file there.
    std::string missing() const { return directory.file("missing.json"); }

private:
    // Replaces only the first occurrence of `from`. A missing `from` is reported as a test
    // failure.
    std::string changed(const std::string& path, std::string_view name, std::string_view from, std::string_view to) {
        std::string text = testing::readFile(path);
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return directory.write(name, text);
    }
};

// The manifest's app version is checked before the definition file, which is checked before the
// query. For example, the first case's missing definition and blank query go unreported. A
// character device fails the regular-file check.
TEST(DefinitionLiveHealthCommand, ChecksItsInputsInOrderBeforeAnyRequest) {
    Inputs inputs;
    const std::string futureApp = inputs.manifestWith("\"minAppVersion\": \"1.0.0\"", "\"minAppVersion\": \"2.0.0\"");
    const std::string schema7 = inputs.definitionWith("\"schemaVersion\": 6", "\"schemaVersion\": 7");
    const struct {
        std::vector<std::string> operands;
        std::string err;
    } cases[] = {
        {{futureApp, inputs.missing(), "   "}, "error: incompatibleApp\n"},
        {{site::manifestPath(), inputs.missing(), "   "}, "error: input must be a regular, non-symlink file\n"},
        {{"/dev/zero", site::definitionPath(), "q"}, "error: input must be a regular, non-symlink file\n"},
        {{site::manifestPath(), site::definitionPath(), "   "}, queryError},
        {{site::manifestPath(), schema7, "q"}, "error: unsupportedSchema(7)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        LiveRun live;
        std::vector<std::string> arguments{"definition-live-health"};
        arguments.insert(arguments.end(), c.operands.begin(), c.operands.end());
        // Each case runs in process, where it must send no request, and again in the built
        // program, with the same output.
        const auto inProcess = live.harness.run(arguments);
        EXPECT_EQ(inProcess.out, "");
        EXPECT_EQ(inProcess.err, c.err);
        EXPECT_EQ(inProcess.status, 1);
        EXPECT_TRUE(live.transport->calls().empty());

        const auto real = runKarvel(arguments);
        EXPECT_EQ(real.out, "");
        EXPECT_EQ(real.err, c.err);
        EXPECT_EQ(real.status, 1);
    }
}

TEST(DefinitionLiveHealthCommand, RefusesQueriesOutsideOneTo256BytesInTheRealProgram) {
    // Three spaces trim to nothing, and 257 single-byte or 86 three-byte units (258 bytes) exceed
    // 256.
    for (const std::string& query : {std::string("   "), repeated("a", 257), repeated("\xE2\x82\xAC", 86)}) {
        const auto result = runKarvel({"definition-live-health", site::manifestPath(), site::definitionPath(), query});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, queryError);
        EXPECT_EQ(result.status, 1);
    }
}

TEST(DefinitionLiveHealthCommand, TakesExactlyThreeOperands) {
    // Two operands and four operands both give the usage error.
    for (const auto& arguments : {std::vector<std::string>{"definition-live-health", "a", "b"},
                                  std::vector<std::string>{"definition-live-health", "a", "b", "c", "d"}}) {
        const auto result = runKarvel(arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "error: " + cli::usageText() + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

}  // namespace
}  // namespace karvel
