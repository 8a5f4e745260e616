/*
 * Tests the definition-audit and definition-report commands against the provider test site served
 * by a fake HTTP transport. `CatalogueRun` puts the fake transport into the command harness and
 * records every request line, so each test pins the exact order and number of requests. Each run
 * prints one JSON line and exits with status 0, even when the listing fails. The last test runs
 * the real binary to check operand counts and an unsupported definition.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/CommandHarness.h"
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

// The harness and the test share one transport: the test registers responses on it and reads back
// the requests the command made.
struct CatalogueRun {
    std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>();
    CommandHarness harness;

    // The transport must be attached here, before `run`, or the command would not use the fake
    // responses.
    CatalogueRun() { harness.transport = transport; }
    testing::CommandRun run(const std::string& command, const std::string& definition) {
        // Operands are always the command, the test site's manifest and the given definition, in
        // that order.
        return harness.run({command, site::manifestPath(), definition});
    }
    std::vector<std::string> requested() const { return transport->requestLines(); }
};

std::string get(const std::string& url) { return "GET " + url; }

// `count` items "<prefix>0", "<prefix>1", ….
std::vector<site::Item> items(const std::string& prefix, int count) {
    std::vector<site::Item> list;
    for (int i = 0; i < count; ++i) list.push_back({prefix + std::to_string(i), "T"});
    return list;
}

// Audit values are written as strings. A listing that failed on its first page gives zeros, empty
// chapter fields and "contentUnavailable", which a 404 on that page produces.
const std::string failedAuditLine =
    R"({"catalogue":"0","chapters":"","id":"en.example","listError":"contentUnavailable","newestChapter":"",)"
    R"("rating":"teen","readable":"0","sampled":"0","unreadable":"0"})"
    "\n";
// The report writes numbers and arrays. Even after a failure, catalogueComplete is true and the
// name and languages come from the manifest.
const std::string failedReportLine =
    R"({"authors":0,"catalogue":0,"catalogueComplete":true,"chapters":[],"cover":0,"description":0,)"
    R"("duplicateNumbers":[],"id":"en.example","languages":["en"],"listError":"contentUnavailable",)"
    R"("name":"Example","newestDates":[],"rating":"teen","readable":0,"sampled":0,"status":0,"tags":0,)"
    R"("unnumbered":[],"unreadable":0})"
    "\n";

// A failed first page is part of the line: status 0, nothing on standard error,
// and no other request.
TEST(DefinitionCatalogueCommands, AFailedFirstPageIsRecordedInTheLine) {
    // A definition with a latest feed starts at page 1. The browse definition starts with a search
    // for the empty query.
    const struct {
        std::string command;
        std::string definition;
        std::string firstPage;
        std::string line;
    } cases[] = {
        {"definition-audit", site::definitionPath(), site::latestURL(1), failedAuditLine},
        {"definition-report", site::definitionPath(), site::latestURL(1), failedReportLine},
        {"definition-audit", site::browseDefinitionPath(), site::searchURL(""), failedAuditLine},
        {"definition-report", site::browseDefinitionPath(), site::searchURL(""), failedReportLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.firstPage);
        CatalogueRun catalogue;
        catalogue.transport->respond(c.firstPage, 404);
        const auto result = catalogue.run(c.command, c.definition);
        EXPECT_EQ(result.out, c.line);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        // After the failed first page, no detail, chapter or second-page request is made.
        EXPECT_EQ(catalogue.requested(), std::vector<std::string>{get(c.firstPage)});
    }
}

// The browse listing through the search with the empty query: the feed first,
// then the chapters of each sampled manga and the pages of its last and first
// chapter.
TEST(DefinitionAuditCommand, WalksTheBrowseListingThenProbesTheSample) {
    // Page 1 is flagged as having more pages and page 2 is not, so the walk stops after 3 titles.
    // m1 and m2 are sampled, but m3 is not. m2's chapters return 404, so no pages are requested
    // for it.
    CatalogueRun catalogue;
    catalogue.transport->respond(site::searchURL(""), site::listBody({{"m1", "One"}, {"m2", "Two"}}, true));
    catalogue.transport->respond(site::searchURL("", 2), site::listBody({{"m3", "Three"}}));
    catalogue.transport->respond(site::url("/manga/m1/chapters"), site::chaptersBody("c1", "Chapter 1", 1));
    catalogue.transport->respond(site::url("/chapters/c1/pages"),
                                 site::pagesBody({site::url("/i/1.jpg"), site::url("/i/2.jpg")}));
    catalogue.transport->respond(site::url("/manga/m2/chapters"), 404);
    const auto result = catalogue.run("definition-audit", site::browseDefinitionPath());
    EXPECT_EQ(result.out, R"({"catalogue":"3","chapters":"1","id":"en.example","listError":"","newestChapter":"",)"
                          R"("rating":"teen","readable":"2","sampled":"2","unreadable":"0"})"
                          "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // c1 is m1's only chapter, so it is both the last and the first chapter and its pages are
    // fetched twice.
    EXPECT_EQ(catalogue.requested(),
              (std::vector<std::string>{get(site::searchURL("")), get(site::searchURL("", 2)),
                                        get(site::url("/manga/m1/chapters")), get(site::url("/chapters/c1/pages")),
                                        get(site::url("/chapters/c1/pages")), get(site::url("/manga/m2/chapters"))}));
}

// The latest feed: page 1, the details, chapters and highest chapter's pages of
// each sampled manga, then page 2.
TEST(DefinitionReportCommand, ReadsTheLatestFeedAndTheSampledDetails) {
    // m2 appears on both pages, but catalogue counts 3, and m2 is probed only once.
    CatalogueRun catalogue;
    catalogue.transport->respond(site::latestURL(1), site::listBody({{"m1", "One"}, {"m2", "Two"}}, true));
    catalogue.transport->respond(site::latestURL(2), site::listBody({{"m2", "Two"}, {"m3", "Three"}}));
    catalogue.transport->respond(site::url("/manga/m1"),
                                 R"({"id": "m1", "title": "One", "cover": "https://provider.test/m1.jpg"})");
    catalogue.transport->respond(site::url("/manga/m2"), 404);
    // Chapter numbers 2, 1, none and 2 give 4 chapters, one duplicated number and one unnumbered
    // chapter. Of the two chapters numbered 2, d2's pages are fetched, not c2's.
    catalogue.transport->respond(
        site::url("/manga/m1/chapters"),
        R"({"chapters": [{"id": "c2", "number": 2}, {"id": "c1", "number": 1}, {"id": "c0"}, {"id": "d2", "number": 2}]})");
    catalogue.transport->respond(site::url("/chapters/d2/pages"), site::pagesBody({site::url("/i/1.jpg")}));
    catalogue.transport->respond(site::url("/manga/m2/chapters"), R"({"chapters": []})");
    const auto result = catalogue.run("definition-report", site::definitionPath());
    EXPECT_EQ(result.out,
              R"({"authors":0,"catalogue":3,"catalogueComplete":true,"chapters":[4],"cover":1,"description":0,)"
              R"("duplicateNumbers":[1],"id":"en.example","languages":["en"],"listError":"","name":"Example",)"
              R"("newestDates":[],"rating":"teen","readable":0,"sampled":2,"status":0,"tags":0,"unnumbered":[1],)"
              R"("unreadable":1})"
              "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // The report probes each page's titles before requesting the next page, unlike the audit,
    // which lists the whole feed first.
    EXPECT_EQ(catalogue.requested(),
              (std::vector<std::string>{get(site::latestURL(1)), get(site::url("/manga/m1")),
                                        get(site::url("/manga/m1/chapters")), get(site::url("/chapters/d2/pages")),
                                        get(site::url("/manga/m2")), get(site::url("/manga/m2/chapters")),
                                        get(site::latestURL(2))}));
}

// The tool's own rate limit ends a long walk: 60 data requests in the window,
// the 61st refused by the gate. Page 1 and ten probes leave 49 more pages.
TEST(DefinitionReportCommand, AWalkStoppedByTheRateLimitStaysComplete) {
    CatalogueRun catalogue;
    // Pages up to 61 all answer and claim more pages, so the walk is ended by the rate gate, not
    // by a missing response.
    for (int page = 1; page <= 61; ++page)
        catalogue.transport->respond(site::latestURL(page), site::listBody(items("p" + std::to_string(page) + "-", 5), true));
    // Only page 1's five titles get detail and chapter answers (404), so they are the sample: 1
    // page plus 10 probes.
    for (int i = 0; i < 5; ++i) {
        catalogue.transport->respond(site::url("/manga/p1-" + std::to_string(i)), 404);
        catalogue.transport->respond(site::url("/manga/p1-" + std::to_string(i) + "/chapters"), 404);
    }
    const auto result = catalogue.run("definition-report", site::definitionPath());
    EXPECT_EQ(result.out,
              R"({"authors":0,"catalogue":250,"catalogueComplete":true,"chapters":[],"cover":0,"description":0,)"
              R"("duplicateNumbers":[],"id":"en.example","languages":["en"],)"
              R"x("listError":"policyViolation(SourceAPI.PolicyViolation.tooManyRequests)","name":"Example",)x"
              R"("newestDates":[],"rating":"teen","readable":0,"sampled":5,"status":0,"tags":0,"unnumbered":[],)"
              R"("unreadable":0})"
              "\n");
    EXPECT_EQ(result.status, 0);
    const auto requested = catalogue.requested();
    // 1 + 10 + 49 = 60 requests, ending at page 50, which gives 50 × 5 = 250 titles. The refusal
    // is recorded in listError while status stays 0.
    ASSERT_EQ(requested.size(), 60u);
    EXPECT_EQ(requested.back(), get(site::latestURL(50)));
}

// The line is JSON read by other tools and shown on a terminal: the manifest's
// texts reach it with every control character as a JSON escape, DEL and the C1
// controls included, and nothing for the terminal to act on.
TEST(DefinitionReportCommand, WritesEveryControlCharacterAsAJSONEscape) {
    TemporaryDirectory directory;
    std::string manifest = testing::readFile(site::manifestPath());
    manifest.replace(manifest.find("\"Example\""), 9, R"("Ex\u001bam\u007fple\u009b[2J")");
    manifest.replace(manifest.find("[\"en\"]"), 6, R"(["en\u0085"])");
    CatalogueRun catalogue;
    catalogue.transport->respond(site::latestURL(1), 404);
    // A custom manifest path is needed, so the harness is called directly rather than through
    // `run`.
    const auto result =
        catalogue.harness.run({"definition-report", directory.write("m.json", manifest), site::definitionPath()});
    std::string line = failedReportLine;
    line.replace(line.find("\"Example\""), 9, R"("Ex\u001bam\u007fple\u009b[2J")");
    line.replace(line.find("[\"en\"]"), 6, R"(["en\u0085"])");
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// The real program: a wrong operand count is the usage error; a definition the
// source refuses ends the command before any request, the manifest only decoded
// (its minimum app version is beyond this build).
TEST(DefinitionCatalogueCommands, RunTheRealProgram) {
    TemporaryDirectory directory;
    std::string manifest = testing::readFile(site::manifestPath());
    // 24 is the length of the replaced minAppVersion text, and 18 is the length of the
    // schemaVersion text two lines below.
    manifest.replace(manifest.find("\"minAppVersion\": \"1.0.0\""), 24, "\"minAppVersion\": \"2.0.0\"");
    std::string definition = testing::readFile(site::definitionPath());
    definition.replace(definition.find("\"schemaVersion\": 6"), 18, "\"schemaVersion\": 7");
    const std::string manifestPath = directory.write("m.json", manifest);
    const std::string definitionPath = directory.write("d.json", definition);

    for (const std::string command : {"definition-audit", "definition-report"}) {
        SCOPED_TRACE(command);
        // One operand too few and one too many both give the full usage line.
        for (const auto& arguments : std::vector<std::vector<std::string>>{
                 {command, manifestPath}, {command, manifestPath, definitionPath, "extra"}}) {
            const auto usage = runKarvel(arguments);
            EXPECT_EQ(usage.out, "");
            EXPECT_EQ(usage.err, "error: " + cli::usageText() + "\n");
            EXPECT_EQ(usage.status, 1);
        }
        // With exactly two operands, the unsupported schema is reported on standard error, and
        // nothing is printed on standard output.
        const auto refused = runKarvel({command, manifestPath, definitionPath});
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "error: unsupportedSchema(7)\n");
        EXPECT_EQ(refused.status, 1);
    }
}

}  // namespace
}  // namespace karvel
