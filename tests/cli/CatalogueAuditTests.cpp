/*
 * Tests auditCatalogue, which walks one feed of a CatalogueTestSource page by page and then
 * samples the leading positions of page 1. For each sampled manga it requests the chapter list and
 * probes chapters for readability. The recorded call lists fix the order: all listing requests
 * first, then for each manga a chapter request followed by its page probes. Results are read both
 * from CatalogueAudit's fields and from its toJSON line. In that line the counts are strings, a
 * "+" marks a catalogue cut off by a limit, and the manifest supplies id and rating.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CatalogueAudit.h"
#include "cli/CatalogueTestSource.h"
#include "contract/SourceError.h"
#include "platform/JSONWriter.h"

namespace karvel::cli {
namespace {

using testing::CatalogueTestSource;
using Page = CatalogueTestSource::Page;
// freshPages(n, k) is used as n pages of k distinct identifiers (page 0's first is p0-0), each
// announcing a next page, so n pages give n × k identifiers.
constexpr auto freshPages = &CatalogueTestSource::freshPages;

// Returns a string member of the audit JSON, or "<missing>" when the member is absent or not a
// string, so a wrong type fails the comparison visibly.
std::string textMember(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.find(key);
    return member && member->isString() ? member->string() : "<missing>";
}

// Renders the audit as one JSON line with sorted keys, using a manifest with only id and rating
// set so the expected strings stay short.
std::string auditLine(const CatalogueAudit& audit) {
    SourceManifest manifest;
    manifest.id = "en.example";
    manifest.content.rating = ContentRating::mature;
    return writeJSON(audit.toJSON(manifest), {.sortedKeys = true});
}

// The walk alone: pages are asked for until a page ends the feed, brings nothing
// new, fails or a limit is reached. The sampled manga's chapters all fail here.
TEST(CatalogueAudit, WalksTheFeedWithinEightPagesAndFourHundredIdentifiers) {
    auto eightOpen = freshPages(8, 2);
    auto eightClosed = freshPages(8, 2);
    // Pages announce a next page by default; clearing it on the last page makes the feed end
    // exactly at the page limit.
    eightClosed.back().next = false;
    auto repeated = freshPages(2, 2);
    repeated[1] = repeated[0];
    auto failingThird = freshPages(3, 2);
    failingThird[2].failure = SourceError::timeout();
    auto fullFourth = freshPages(4, 100);
    auto fullFourthClosed = fullFourth;
    fullFourthClosed.back().next = false;
    auto emptyFirst = std::vector<Page>{{{}, true}};
    auto endsSecond = freshPages(2, 3);
    // Page 2 repeats one page-1 id and adds one new id, so the total is 3 + 1 = 4; the repeat
    // alone does not stop the walk, but the closed page does.
    endsSecond.back().ids = {"p0-0", "new"};
    endsSecond.back().next = false;

    // Worked cases: eight open pages give 16 ids and stop at the page limit with more pending,
    // hence "16+", and closing page 8 drops the "+". Seven pages of 60 reach 420 only after the
    // seventh page, so the 400 bound is checked once per page and can be overshot. A page that
    // brings nothing new, including an empty first page, ends the walk. A failing page keeps the
    // earlier counts and records its error.
    const struct {
        const char* name;
        std::vector<Page> listing;
        std::size_t calls;
        std::string catalogue;
        std::string listError;
    } cases[] = {
        {"eight pages that go on", eightOpen, 8, "16+", ""},
        {"page 8 without next", eightClosed, 8, "16", ""},
        {"page 2 repeats page 1", repeated, 2, "2", ""},
        {"seven pages of 60", freshPages(7, 60), 7, "420+", ""},
        {"page 3 fails", failingThird, 3, "4", "timeout"},
        {"page 4 reaches 400", fullFourth, 4, "400+", ""},
        {"page 4 reaches 400 and ends", fullFourthClosed, 4, "400", ""},
        {"page 1 empty with next", emptyFirst, 1, "0", ""},
        {"page 2 ends with one new", endsSecond, 2, "4", ""},
        {"page 1 fails", {{{}, true, SourceError::contentUnavailable()}}, 1, "0", "contentUnavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueTestSource source;
        source.listing = c.listing;
        const CatalogueAudit audit = auditCatalogue(source, CatalogueFeed::latest);
        EXPECT_EQ(source.listingCalls(), c.calls);
        // An empty manifest is enough because only catalogue and listError are read; listError is
        // empty when no page failed.
        const JSONValue json = audit.toJSON(SourceManifest{});
        EXPECT_EQ(textMember(json, "catalogue"), c.catalogue);
        EXPECT_EQ(textMember(json, "listError"), c.listError);
    }
}

TEST(CatalogueAudit, ReadsOnlyTheChosenFeed) {
    CatalogueTestSource latest;
    latest.listing = freshPages(2, 1);
    latest.listing.back().next = false;
    auditCatalogue(latest, CatalogueFeed::latest);
    // Latest pages are recorded as "latest N" and browse pages as search calls ending in the page
    // number, so each walk touches only its own feed. Page 1 holds just p0-0, so that is the only
    // id sampled.
    EXPECT_EQ(latest.calls, (std::vector<std::string>{"latest 1", "latest 2", "chapters p0-0"}));

    CatalogueTestSource browse;
    browse.listing = latest.listing;
    auditCatalogue(browse, CatalogueFeed::browse);
    EXPECT_EQ(browse.calls, (std::vector<std::string>{"search [] 0 1", "search [] 0 2", "chapters p0-0"}));
}

// Every feed request goes out before the first chapter list; a failure after
// page 1 keeps page 1's sample.
TEST(CatalogueAudit, SamplesThePageOneLeadersAfterTheWalk) {
    CatalogueTestSource source;
    // Page 1 has four ids, page 2 has one, and page 3 fails: the catalogue is 5 and listError is
    // timeout, while only page 1's first three positions a, b and c are sampled.
    source.listing = {{{"a", "b", "c", "d"}, true}, {{"e"}, true}, {{}, false, SourceError::timeout()}};
    source.chapterLists = {{"a", {CatalogueTestSource::chapter("a1", 1)}},
                           {"c", {CatalogueTestSource::chapter("c1", 1), CatalogueTestSource::chapter("c2", 2)}}};
    source.pageCounts = {{"a1", 3}, {"c1", 1}, {"c2", 2}};
    const CatalogueAudit audit = auditCatalogue(source, CatalogueFeed::latest);
    // Probes go to the highest-numbered chapter first and then to the lowest, so c2 comes before
    // c1, and a single chapter such as a1 is probed twice; b has no chapter list, so it gets no
    // probe.
    EXPECT_EQ(source.calls, (std::vector<std::string>{"latest 1", "latest 2", "latest 3", "chapters a", "pages a1",
                                                      "pages a1", "chapters b", "chapters c", "pages c2",
                                                      "pages c1"}));
    // readable 3 is a1 twice (3 pages) plus c2 (2 pages), and unreadable 1 is c1 with one page;
    // chapters "1,2" lists the counts of a and c, with b adding none.
    EXPECT_EQ(auditLine(audit), R"({"catalogue":"5","chapters":"1,2","id":"en.example","listError":"timeout",)"
                                R"("newestChapter":"","rating":"mature","readable":"3","sampled":"3","unreadable":"1"})");
}

TEST(CatalogueAudit, CountsEverySampledPlaceAndProbesBothEnds) {
    // Three places of one identifier: sampled three times, its chapters asked for three times.
    CatalogueTestSource shared;
    shared.listing = {{{"m", "m", "m", "n"}, false}};
    shared.chapterLists = {{"m", {CatalogueTestSource::chapter("k", 1)}}};
    shared.pageCounts = {{"k", 1}};
    const CatalogueAudit sharedAudit = auditCatalogue(shared, CatalogueFeed::browse);
    // Sampling counts positions and the catalogue counts distinct ids: m, m, m, n give 3 and 2,
    // because the sample stops after three positions.
    EXPECT_EQ(sharedAudit.sampled, 3u);
    EXPECT_EQ(sharedAudit.catalogue, 2u);
    EXPECT_EQ(std::count(shared.calls.begin(), shared.calls.end(), "chapters m"), 3);
    EXPECT_EQ(sharedAudit.chapterCounts, (std::vector<std::size_t>{1, 1, 1}));
    // One chapter of one page: probed twice, unreadable twice, per manga.
    EXPECT_EQ(sharedAudit.unreadable, 6u);
    EXPECT_EQ(sharedAudit.readable, 0u);

    CatalogueTestSource twoPages;
    twoPages.listing = {{{"m"}, false}};
    twoPages.chapterLists = {{"m", {CatalogueTestSource::chapter("k")}}};
    // With two pages, both probes of the single chapter k count as readable, so one manga adds 2.
    twoPages.pageCounts = {{"k", 2}};
    const CatalogueAudit readable = auditCatalogue(twoPages, CatalogueFeed::browse);
    EXPECT_EQ(readable.readable, 2u);
    EXPECT_EQ(readable.unreadable, 0u);

    // A failed and an empty chapter list: sampled, but no entry and no probe.
    CatalogueTestSource gaps;
    // failing has no list entry, so its chapters call fails, and empty has an empty list; only
    // full gets a count entry (3) and probes. Those go to z (number 9) and then to x (no number,
    // sorting as 0, below y's 1). z has 2 pages and is readable, while x has no page count and is
    // unreadable.
    gaps.listing = {{{"failing", "empty", "full"}, false}};
    gaps.chapterLists = {{"empty", {}},
                         {"full", {CatalogueTestSource::chapter("z", 9), CatalogueTestSource::chapter("y", 1),
                                   CatalogueTestSource::chapter("x")}}};
    gaps.pageCounts = {{"z", 2}};
    const CatalogueAudit gapped = auditCatalogue(gaps, CatalogueFeed::browse);
    EXPECT_EQ(textMember(gapped.toJSON(SourceManifest{}), "sampled"), "3");
    EXPECT_EQ(textMember(gapped.toJSON(SourceManifest{}), "chapters"), "3");
    EXPECT_EQ(gaps.calls, (std::vector<std::string>{"search [] 0 1", "chapters failing", "chapters empty",
                                                    "chapters full", "pages z", "pages x"}));
    EXPECT_EQ(gapped.readable, 1u);
    EXPECT_EQ(gapped.unreadable, 1u);

    CatalogueTestSource two;
    two.listing = {{{"a", "b"}, false}};
    // With fewer than three ids all of them are sampled; an empty page gives zero for every count
    // and empty strings for chapters and newestChapter.
    EXPECT_EQ(auditCatalogue(two, CatalogueFeed::browse).sampled, 2u);
    CatalogueTestSource none;
    none.listing = {{{}, false}};
    EXPECT_EQ(auditLine(auditCatalogue(none, CatalogueFeed::browse)),
              R"({"catalogue":"0","chapters":"","id":"en.example","listError":"","newestChapter":"",)"
              R"("rating":"mature","readable":"0","sampled":"0","unreadable":"0"})");
}

TEST(CatalogueAudit, TheNewestChapterIsTheLatestDateOfAnySampledManga) {
    CatalogueTestSource source;
    source.listing = {{{"a", "b", "c"}, false}};
    // a1's fractional date and a2's missing one do not matter: b's 1,800,000,000.5 is the latest
    // of all the sampled chapters, and the JSON writes it in whole seconds, without the fraction.
    source.chapterLists = {
        {"a", {CatalogueTestSource::chapter("a1", 1, Date{1'700'000'000.9}), CatalogueTestSource::chapter("a2", 2)}},
        {"b", {CatalogueTestSource::chapter("b1", 1, Date{1'800'000'000.5})}},
        {"c", {CatalogueTestSource::chapter("c1", 1, Date{1'750'000'000})}},
    };
    const CatalogueAudit audit = auditCatalogue(source, CatalogueFeed::browse);
    EXPECT_EQ(audit.newestChapter, Date{1'800'000'000.5});
    EXPECT_EQ(textMember(audit.toJSON(SourceManifest{}), "newestChapter"), "2027-01-15T08:00:00Z");
}

// The error's own description, "/" escaped by the line's writer.
TEST(CatalogueAudit, TheListErrorIsTheDescriptionWrittenWithEscapedSlashes) {
    CatalogueTestSource source;
    source.listing = {{{}, false, SourceError::unknown("a/b")}};
    const std::string line = auditLine(auditCatalogue(source, CatalogueFeed::browse));
    // The line is searched with find and not compared whole, so only the listError member is
    // fixed; the raw string spells the escaped quotes and the escaped slash literally.
    EXPECT_NE(line.find(R"x("listError":"unknown(details: Optional(\"a\/b\"))")x"), std::string::npos) << line;
}

}  // namespace
}  // namespace karvel::cli
