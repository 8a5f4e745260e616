/*
 * Tests the definition-trace, definition-updates and definition-collections commands by running
 * them in process against a fake HTTP transport. The fake transport answers scripted URLs and
 * records each request it gets. `FeedRun` pairs a `CommandHarness` with that transport, and each
 * test scripts responses, runs one command, then compares stdout, stderr, the exit status and the
 * request lines. `RecordingSource` calls `cli::traceQuery` directly to show which identifiers each
 * trace step passes to the next. Further tests cover definitions refused before any request,
 * escaping of the provider's control characters, and the built program run through `runKarvel`.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/CommandHarness.h"
#include "cli/LiveFeedChecks.h"
#include "cli/Output.h"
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

// Separator printed between a count and its list or titles. It is kept as raw UTF-8 bytes so that
// the expected strings compare byte for byte with the output.
const std::string dash = " \xE2\x80\x94 ";

// One command run against its own fake transport. Building a new FeedRun for each case keeps
// scripted responses and recorded requests from carrying over between cases.
struct FeedRun {
    std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>();
    CommandHarness harness;

    // The harness must hold the very transport the test scripts; otherwise responses set through
    // `transport` would never reach the command.
    FeedRun() { harness.transport = transport; }
    testing::CommandRun run(std::vector<std::string> arguments) { return harness.run(arguments); }
    // Passes the manifest fixture, a definition (by default the feeds fixture) and the query as
    // the three operands of definition-trace, in that order.
    testing::CommandRun trace(const std::string& query, const std::string& definition = site::feedsDefinitionPath()) {
        return run({"definition-trace", site::manifestPath(), definition, query});
    }
    // Request lines in the order they were sent, in the same "GET <url>" form that `get` builds
    // for the expectations.
    std::vector<std::string> requested() const { return transport->requestLines(); }
};

std::string get(const std::string& url) { return "GET " + url; }

// Five search results: the first without a cover, the second with one.
const std::string fiveResults =
    R"({"items": [{"id": "a", "title": "A"}, {"id": "b", "title": "B", "cover": "https://provider.test/b.jpg"},
        {"id": "c", "title": "C"}, {"id": "d", "title": "D"}, {"id": "e", "title": "E"}]})";
// Three chapters: the second has neither title nor number.
const std::string threeChapters =
    R"({"chapters": [{"id": "c1", "title": "Ch 1", "number": 1}, {"id": "c2"}, {"id": "c3", "title": "Ch 3", "number": 3}]})";
// Three pages, so the expected output can show that the count says 3 while only the first two URLs
// are listed.
const std::string threePages =
    R"({"pages": [{"url": "https://provider.test/p1.jpg"}, {"url": "https://provider.test/p2.jpg"},
        {"url": "https://provider.test/p3.jpg"}]})";

// The trace takes the first search result ("a"), its details, its chapters, and the pages of its
// first chapter "c1". Each list line gives the full count but shows only the first two entries, so
// five results give "search: 5" with A and B.
TEST(DefinitionTraceCommand, FollowsTheFirstResultThroughEveryStep) {
    FeedRun feed;
    feed.transport->respond(site::searchURL("Clock"), fiveResults);
    feed.transport->respond(site::url("/manga/a"), R"({"id": "a", "title": "T", "status": "ongoing"})");
    feed.transport->respond(site::url("/manga/a/chapters"), threeChapters);
    feed.transport->respond(site::url("/chapters/c1/pages"), threePages);
    const auto result = feed.trace("Clock");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // A missing cover prints "-", a chapter without title or number prints "- #-", and the number
    // 1 prints as "1.0".
    EXPECT_EQ(result.out, "search: 5" + dash + R"(["A [a] cover=-", "B [b] cover=https://provider.test/b.jpg"])" +
                              "\n" + "details: T cover=- status=ongoing\n" + "chapters: 3" + dash +
                              R"(["Ch 1 #1.0 [c1]", "- #- [c2]"])" + "\n" + "pages: 3" + dash +
                              R"(["https://provider.test/p1.jpg", "https://provider.test/p2.jpg"])" + "\n");
    EXPECT_EQ(feed.requested(),
              (std::vector<std::string>{get(site::searchURL("Clock")), get(site::url("/manga/a")),
                                        get(site::url("/manga/a/chapters")), get(site::url("/chapters/c1/pages"))}));
    // Every request carries the same User-Agent header, not only the first one.
    for (const auto& call : feed.transport->calls()) EXPECT_EQ(call.request.value("User-Agent"), "Tessarine/1");
}

// The run ends with status 0 at the first empty step, asking for nothing more.
TEST(DefinitionTraceCommand, EndsQuietlyAtAnEmptySearchOrChapterList) {
    // An empty search ends the run after one request, so no details, chapters or pages are asked
    // for.
    FeedRun empty;
    empty.transport->respond(site::searchURL("none"), site::listBody({}));
    const auto none = empty.trace("none");
    EXPECT_EQ(none.out, "search: 0" + dash + "[]\n");
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(empty.requested().size(), 1u);

    // The details bodies differ only in cover and status. A missing status prints "unknown" and a
    // missing cover prints "-". The empty chapter list then stops the run after three requests,
    // with no pages request.
    const struct {
        std::string details;
        std::string line;
    } cases[] = {
        {R"({"id": "m1", "title": "T", "status": "ongoing"})", "details: T cover=- status=ongoing"},
        {R"({"id": "m1", "title": "T", "cover": "https://provider.test/c.jpg", "status": "completed"})",
         "details: T cover=https://provider.test/c.jpg status=completed"},
        {R"({"id": "m1", "title": "T"})", "details: T cover=- status=unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FeedRun feed;
        feed.transport->respond(site::searchURL("q"), site::listBody({{"m1", "T"}}));
        feed.transport->respond(site::url("/manga/m1"), c.details);
        feed.transport->respond(site::url("/manga/m1/chapters"), R"({"chapters": []})");
        const auto result = feed.trace("q");
        EXPECT_EQ(result.out, "search: 1" + dash + R"(["T [m1] cover=-"])" + "\n" + c.line + "\n" + "chapters: 0" +
                                  dash + "[]\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(feed.requested().size(), 3u);
    }
}

// A failed step ends the run with the error line; the lines of the steps before it stay.
TEST(DefinitionTraceCommand, AFailedPagesRequestKeepsTheEarlierLines) {
    // The 404 on pages appears on stderr as contentUnavailable with status 1, while stdout keeps
    // the three lines printed before it and gets no pages line.
    FeedRun feed;
    feed.transport->respond(site::searchURL("q"), site::listBody({{"m1", "T"}}));
    feed.transport->respond(site::url("/manga/m1"), R"({"id": "m1", "title": "T", "status": "hiatus"})");
    feed.transport->respond(site::url("/manga/m1/chapters"), site::chaptersBody("c1", "One", 1));
    feed.transport->respond(site::url("/chapters/c1/pages"), 404);
    const auto result = feed.trace("q");
    EXPECT_EQ(result.out, "search: 1" + dash + R"(["T [m1] cover=-"])" + "\n" +
                              "details: T cover=- status=hiatus\n" + "chapters: 1" + dash + R"(["One #1.0 [c1]"])" +
                              "\n");
    EXPECT_EQ(result.err, "error: contentUnavailable\n");
    EXPECT_EQ(result.status, 1);

    // A failure at the search step leaves stdout empty.
    FeedRun failedSearch;
    failedSearch.transport->respond(site::searchURL("q"), 404);
    const auto first = failedSearch.trace("q");
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(first.err, "error: contentUnavailable\n");
    EXPECT_EQ(first.status, 1);
}

// A source that answers from the test and records what it was asked.
class RecordingSource final : public MangaSource {
public:
    // Each call is recorded as "<step> <argument>", in the order made, so the test can check the
    // path the trace took.
    std::vector<std::string> calls;
    // By default the details carry the id "other", unlike the search item's "m1". This lets the
    // test show that later steps ignore the details' own id.
    std::function<SourceManga(const std::string&)> onManga = [](const std::string&) { return manga("other", "T"); };

    static SourceManga manga(std::string id, std::string title) {
        SourceManga item;
        item.id = std::move(id);
        item.title = std::move(title);
        return item;
    }

    const SourceManifest& manifest() const override { return manifest_; }
    SearchPage search(const std::string& query, const std::vector<SourceFilter>& filters, std::int64_t page) override {
        calls.push_back("search [" + query + "] " + std::to_string(filters.size()) + " " + std::to_string(page));
        // Always two items, the requested page echoed back, and no next page.
        return SearchPage{{manga("m1", "First"), manga("m2", "Second")}, page, false};
    }
    SourceManga manga(const std::string& id) override {
        calls.push_back("manga " + id);
        return onManga(id);
    }
    std::vector<SourceChapter> chapters(const std::string& mangaID) override {
        calls.push_back("chapters " + mangaID);
        // Chapters come back as k1 then k0, unsorted, to show that the trace takes the first
        // chapter as returned.
        SourceChapter first, second;
        first.id = "k1";
        second.id = "k0";
        return {first, second};
    }
    std::vector<SourcePage> pages(const std::string& chapterID) override {
        calls.push_back("pages " + chapterID);
        // No pages, so the trace ends with "pages: 0".
        return {};
    }

private:
    SourceManifest manifest_;
};

// The query goes out as typed, and the details' own id redirects nothing: the
// chapters go by the search item, the pages by the first chapter as returned.
TEST(DefinitionTraceSteps, PassTheQueryAndTheFirstIdentifiersOnUnchanged) {
    RecordingSource source;
    cli::StringStream out, err;
    cli::Output output(out, err);
    // The blank query reaches the source untouched. The record "search [   ] 0 1" shows three
    // spaces, zero filters and page 1.
    cli::traceQuery(source, "   ", output);
    output.finish();
    // The details return id "other", yet chapters are asked for "m1" from the search item, and
    // pages for "k1", the first chapter as returned.
    EXPECT_EQ(source.calls,
              (std::vector<std::string>{"search [   ] 0 1", "manga m1", "chapters m1", "pages k1"}));
    EXPECT_EQ(out.text(), "search: 2" + dash + R"(["First [m1] cover=-", "Second [m2] cover=-"])" + "\n" +
                              "details: T cover=- status=unknown\n" + "chapters: 2" + dash +
                              R"(["- #- [k1]", "- #- [k0]"])" + "\n" + "pages: 0" + dash + "[]\n");
}

// A blank query is no usage fault: it reaches the engine as typed, which with no
// browse endpoint of its own fills the search endpoint with it.
TEST(DefinitionTraceCommand, ABlankQueryIsPassedToTheSource) {
    FeedRun feed;
    // The search URL is built from the three spaces as typed; no other request follows the empty
    // list.
    feed.transport->respond(site::searchURL("   "), site::listBody({}));
    const auto result = feed.trace("   ");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "search: 0" + dash + "[]\n");
    EXPECT_EQ(feed.requested(), std::vector<std::string>{get(site::searchURL("   "))});
}

// Ten items, of which four are printed; the first three cover the latest
// chapter absent, complete, and numbered without title or date.
const std::string tenUpdates = R"({"next": true, "items": [
    {"id": "1", "title": "T"},
    {"id": "2", "title": "T", "chapter": "Ch 3", "number": "3", "date": "2024-05-01T12:00:00Z"},
    {"id": "3", "title": "T", "number": "12.5"},
    {"id": "4", "title": "Four", "chapter": "Last"},
    {"id": "5", "title": "Five"}, {"id": "6", "title": "Six"}, {"id": "7", "title": "Seven"},
    {"id": "8", "title": "Eight"}, {"id": "9", "title": "Nine"}, {"id": "10", "title": "Ten"}]})";

// Expected lines for page 1: a header with the item count and the next flag, then four items. Each
// item gives the title, the separator, the chapter title or "-", "#" with the number or "-", and
// then the date or nothing, so the trailing space stays. "3" prints as 3.0 and "12.5" as 12.5, and
// the ISO date is shown as "YYYY-MM-DD HH:MM:SS +0000".
const std::string tenUpdateLines = "page 1: 10 items, next=true\n"
                                   "  T" + dash + "- #- \n"
                                   "  T" + dash + "Ch 3 #3.0 2024-05-01 12:00:00 +0000\n"
                                   "  T" + dash + "- #12.5 \n"
                                   "  Four" + dash + "Last #- \n";

// Updates always asks for pages 1 and 2. Page 2's single item comes with next=false.
TEST(DefinitionUpdatesCommand, PrintsPagesOneAndTwoWithFourItemsEach) {
    FeedRun feed;
    feed.transport->respond(site::updatesURL(1), tenUpdates);
    feed.transport->respond(site::updatesURL(2), site::listBody({{"x", "X"}}));
    const auto result = feed.run({"definition-updates", site::manifestPath(), site::feedsDefinitionPath()});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, tenUpdateLines + "page 2: 1 items, next=false\n" + "  X" + dash + "- #- \n");
    EXPECT_EQ(feed.requested(), (std::vector<std::string>{get(site::updatesURL(1)), get(site::updatesURL(2))}));
}

// Page 2 is asked for although page 1 announced no next page; its failure ends
// the run after the lines of page 1.
TEST(DefinitionUpdatesCommand, AsksForPageTwoEvenWithoutANextPage) {
    // Page 1 reports next=false, yet page 2 is still requested. Its 404 adds the error line and
    // status 1 after page 1's header.
    FeedRun feed;
    feed.transport->respond(site::updatesURL(1), site::listBody({}));
    feed.transport->respond(site::updatesURL(2), 404);
    const auto result = feed.run({"definition-updates", site::manifestPath(), site::feedsDefinitionPath()});
    EXPECT_EQ(result.out, "page 1: 0 items, next=false\n");
    EXPECT_EQ(result.err, "error: contentUnavailable\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(feed.requested(), (std::vector<std::string>{get(site::updatesURL(1)), get(site::updatesURL(2))}));

    // With a full page 1, all five of its lines stay on stdout before the page 2 error.
    FeedRun failed;
    failed.transport->respond(site::updatesURL(1), tenUpdates);
    failed.transport->respond(site::updatesURL(2), 404);
    const auto second = failed.run({"definition-updates", site::manifestPath(), site::feedsDefinitionPath()});
    EXPECT_EQ(second.out, tenUpdateLines);
    EXPECT_EQ(second.err, "error: contentUnavailable\n");
    EXPECT_EQ(second.status, 1);
}

// A definition without an updates operation or without collections: the engine
// refuses the updates before any request; no collections print nothing.
TEST(DefinitionFeedCommands, ADefinitionWithoutTheFeedSendsNothing) {
    // The plain definition fixture has no updates operation. It is refused as unsupportedOperation
    // with nothing sent.
    FeedRun updates;
    const auto refused = updates.run({"definition-updates", site::manifestPath(), site::definitionPath()});
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "error: unsupportedOperation\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(updates.requested().empty());

    // With no collections, the command prints nothing and exits with 0.
    FeedRun shelves;
    const auto none = shelves.run({"definition-collections", site::manifestPath(), site::definitionPath()});
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(shelves.requested().empty());
}

// Shelves a, b and c are fetched as searches, in order. Shelf b's 404 is a "FAILED" line on stdout
// rather than an error: the later shelves are still asked for and the status stays 0.
TEST(DefinitionCollectionsCommand, ProbesEveryShelfInOrderPastAFailure) {
    FeedRun feed;
    feed.transport->respond(site::searchURL("a"), site::listBody({{"1", "A"}, {"2", "B"}}, true));
    feed.transport->respond(site::searchURL("b"), 404);
    feed.transport->respond(site::searchURL("c"), site::listBody({}));
    const auto result = feed.run({"definition-collections", site::manifestPath(), site::feedsDefinitionPath()});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "shelf a: 2 items" + dash + "A | B\n" + "shelf b: FAILED contentUnavailable\n" +
                              "shelf c: 0 items" + dash + "\n");
    EXPECT_EQ(feed.requested(), (std::vector<std::string>{get(site::searchURL("a")), get(site::searchURL("b")),
                                                          get(site::searchURL("c"))}));
}

// Only the first two titles are shown, joined by " | ", while the count covers them all. Quotes
// and apostrophes are printed as they are, and an empty shelf ends right after the separator.
TEST(DefinitionCollectionsCommand, ShowsTheFirstTwoTitlesOfAShelf) {
    FeedRun feed;
    feed.transport->respond(site::searchURL("a"), site::listBody({{"1", "A \"x\""}, {"2", "B's"}, {"3", "C"}}));
    feed.transport->respond(site::searchURL("b"), site::listBody({{"1", "Only"}}));
    feed.transport->respond(site::searchURL("c"), site::listBody({}));
    const auto result = feed.run({"definition-collections", site::manifestPath(), site::feedsDefinitionPath()});
    EXPECT_EQ(result.out, "shelf a: 3 items" + dash + "A \"x\" | B's\n" + "shelf b: 1 items" + dash + "Only\n" +
                              "shelf c: 0 items" + dash + "\n");
}

// A definition the source refuses ends each command before any request.
TEST(DefinitionFeedCommands, ARefusedDefinitionEndsEachCommandBeforeAnyRequest) {
    // Copies the feeds fixture with its schema version changed from 6 to 7. The 18 is the length
    // of the text `"schemaVersion": 6` being replaced.
    TemporaryDirectory directory;
    std::string text = testing::readFile(site::feedsDefinitionPath());
    text.replace(text.find("\"schemaVersion\": 6"), 18, "\"schemaVersion\": 7");
    const std::string schema7 = directory.write("schema7.json", text);
    const std::vector<std::vector<std::string>> commands = {
        {"definition-trace", site::manifestPath(), schema7, "q"},
        {"definition-updates", site::manifestPath(), schema7},
        {"definition-collections", site::manifestPath(), schema7},
    };
    // All three commands reject the copied definition with the same error, before any request.
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments[0]);
        FeedRun feed;
        const auto result = feed.run(arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "error: unsupportedSchema(7)\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(feed.requested().empty());
    }
}

// Titles come from the provider: their control characters are written escaped,
// so each result stays one line and none of them reaches the terminal. The
// bracketed lists keep their own escapes; a C1 control, which they leave, is
// escaped with the line.
TEST(DefinitionFeedCommands, WriteTheProvidersControlCharactersEscaped) {
    // `hostile` is a raw string, so its JSON escapes are decoded when the body is parsed, into an
    // escape character, a newline and a C1 control. `escaped` is how the output must show them.
    const std::string hostile = R"(T\u001b[2J\n\u009b)";
    const std::string escaped = "T\\u{1b}[2J\\n\\u{9b}";
    // Each case pairs a command with the URL and body pairs to script and the exact stdout
    // expected.
    const struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> responses;
        std::string out;
    } cases[] = {
        {{"definition-trace", site::manifestPath(), site::feedsDefinitionPath(), "q"},
         {{site::searchURL("q"), R"({"items": [{"id": "m1", "title": ")" + hostile + R"("}]})"},
          {site::url("/manga/m1"), R"({"id": "m1", "title": "D\r\u0085\u007f", "status": "ongoing"})"},
          {site::url("/manga/m1/chapters"), R"({"chapters": [{"id": "c1", "title": "C\t1", "number": 1}]})"},
          {site::url("/chapters/c1/pages"), R"({"pages": []})"}},
         "search: 1" + dash + "[\"" + escaped + " [m1] cover=-\"]\n" + "details: D\\r\\u{85}\\u{7f} cover=- status=ongoing\n" +
             "chapters: 1" + dash + "[\"C\\t1 #1.0 [c1]\"]\n" + "pages: 0" + dash + "[]\n"},
        {{"definition-updates", site::manifestPath(), site::feedsDefinitionPath()},
         {{site::updatesURL(1), R"({"items": [{"id": "1", "title": ")" + hostile + R"(", "chapter": "C\r1"}]})"},
          {site::updatesURL(2), site::listBody({})}},
         "page 1: 1 items, next=false\n  " + escaped + dash + "C\\r1 #- \n" + "page 2: 0 items, next=false\n"},
        {{"definition-collections", site::manifestPath(), site::feedsDefinitionPath()},
         {{site::searchURL("a"), site::listBody({{"1", "A\x1b]0;x\x07"}, {"2", "B\xC2\x85" "b"}})},
          {site::searchURL("b"), site::listBody({{"1", "a\nb"}})},
          {site::searchURL("c"), site::listBody({})}},
         "shelf a: 2 items" + dash + "A\\u{1b}]0;x\\u{7} | B\\u{85}b\n" + "shelf b: 1 items" + dash + "a\\nb\n" +
             "shelf c: 0 items" + dash + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        FeedRun feed;
        // Scripts every response before the run, so the command finds all its URLs answered.
        for (const auto& [url, body] : c.responses) feed.transport->respond(url, body);
        const auto result = feed.run(c.arguments);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
    }
}

// The real program: an operand count off by one is the usage error; a refused
// updates feed and an empty collection list end before the network is reached.
TEST(DefinitionFeedCommands, RunTheRealProgram) {
    // Only two operands for definition-trace is a usage error, with the usage text on stderr.
    const auto usage = runKarvel({"definition-trace", site::manifestPath(), site::definitionPath()});
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "error: " + cli::usageText() + "\n");
    EXPECT_EQ(usage.status, 1);

    // The built program refuses the missing updates operation just as the harness does.
    const auto updates = runKarvel({"definition-updates", site::manifestPath(), site::definitionPath()});
    EXPECT_EQ(updates.out, "");
    EXPECT_EQ(updates.err, "error: unsupportedOperation\n");
    EXPECT_EQ(updates.status, 1);

    const auto shelves = runKarvel({"definition-collections", site::manifestPath(), site::definitionPath()});
    EXPECT_EQ(shelves.out, "");
    EXPECT_EQ(shelves.err, "");
    EXPECT_EQ(shelves.status, 0);
}

}  // namespace
}  // namespace karvel
