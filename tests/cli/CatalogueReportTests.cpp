/*
 * Tests reportCatalogue, a wider walk than the audit: up to sixty pages and six thousand
 * identifiers, recording whether the listing was read to its end. It samples the first five
 * positions of page 1. For each sample it fetches details, the chapter list and a page probe, and
 * it does all of this before page 2 is requested. The results count the detail fields present,
 * each manga's chapters, repeated and missing chapter numbers, newest dates and readability. The
 * report's JSON line adds the manifest's id, name, languages and rating.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/CatalogueReport.h"
#include "cli/CatalogueTestSource.h"
#include "contract/SourceError.h"
#include "platform/JSONWriter.h"

namespace karvel::cli {
namespace {

using testing::CatalogueTestSource;
using Page = CatalogueTestSource::Page;
constexpr auto freshPages = &CatalogueTestSource::freshPages;

// Used to show that a NaN chapter number counts as unnumbered, is never a duplicate, and sorts as
// 0.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Serialises with sorted keys, using a manifest whose name contains "/" so that the writer's slash
// escaping shows up in the expected line.
std::string reportLine(const CatalogueReport& report) {
    SourceManifest manifest;
    manifest.id = "en.example";
    manifest.name = "Ex/ample";
    manifest.languages = {"en", "pt-BR"};
    manifest.content.rating = ContentRating::everyone;
    return writeJSON(report.toJSON(manifest), {.sortedKeys = true});
}

TEST(CatalogueReport, WalksTheListingWithinSixtyPagesAndSixThousandIdentifiers) {
    auto sixty = freshPages(60, 2);
    // Page 3 lifts the set to 6,000 and goes on: no page 4.
    auto reachesBound = freshPages(3, 2'000);
    // Page 3 leaves 5,999; page 4 is asked for and ends the listing.
    auto belowBound = freshPages(4, 2'000);
    // Removing one id from page 3 leaves 5,999; page 4's single new id brings the total to 6,000,
    // and because the listing closes there the report is complete.
    belowBound[2].ids.pop_back();
    belowBound[3].ids = {"last"};
    belowBound[3].next = false;
    auto failingThird = freshPages(3, 5);
    failingThird[2].failure = SourceError::timeout();
    auto repeated = freshPages(2, 3);
    repeated[1] = repeated[0];

    // catalogueComplete is false only when a bound stops the walk while more is announced: 60 open
    // pages (120 ids), or 6,000 ids reached with next set, even on page 1. An ended feed, a
    // repeated page or a failure all count as complete, and a failure is recorded in listError.
    const struct {
        const char* name;
        std::vector<Page> listing;
        std::size_t calls;
        std::size_t catalogue;
        bool complete;
        std::string listError;
    } cases[] = {
        {"page 1 empty with next", {{{}, true}}, 1, 0, true, ""},
        {"page 1 without next", {{{"a", "b", "c"}, false}}, 1, 3, true, ""},
        {"sixty pages that go on", sixty, 60, 120, false, ""},
        {"page 3 reaches 6,000", reachesBound, 3, 6'000, false, ""},
        {"page 1 reaches 6,000", freshPages(1, 6'000), 1, 6'000, false, ""},
        {"page 4 after 5,999", belowBound, 4, 6'000, true, ""},
        {"page 2 repeats page 1", repeated, 2, 3, true, ""},
        {"page 3 fails", failingThird, 3, 10, true, "timeout"},
        {"page 1 fails", {{{}, true, SourceError::contentUnavailable()}}, 1, 0, true, "contentUnavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueTestSource source;
        source.listing = c.listing;
        const CatalogueReport report = reportCatalogue(source, CatalogueFeed::browse);
        EXPECT_EQ(source.listingCalls(), c.calls);
        EXPECT_EQ(report.catalogue, c.catalogue);
        EXPECT_EQ(report.catalogueComplete, c.complete);
        EXPECT_EQ(report.listError.value_or(""), c.listError);
    }
}

// Page 1, then every probe of the five leaders, then the later pages; only the
// chosen feed is read.
TEST(CatalogueReport, ProbesThePageOneLeadersBeforePageTwo) {
    // Page 1 holds seven positions with a repeated a; the first five (a, b, a, c, d) are each
    // handled as manga, chapters, then pages when a list exists, all before page 2. The repeated a
    // is handled again, and its one chapter a1 is probed once per sample, not at both ends as in
    // the audit.
    for (const CatalogueFeed feed : {CatalogueFeed::latest, CatalogueFeed::browse}) {
        CatalogueTestSource source;
        source.listing = {{{"a", "b", "a", "c", "d", "e", "f"}, true}, {{"g"}, false}};
        source.chapterLists = {{"a", {CatalogueTestSource::chapter("a1", 1)}}};
        const CatalogueReport report = reportCatalogue(source, feed);
        const std::string first = feed == CatalogueFeed::latest ? "latest 1" : "search [] 0 1";
        const std::string second = feed == CatalogueFeed::latest ? "latest 2" : "search [] 0 2";
        EXPECT_EQ(source.calls,
                  (std::vector<std::string>{first, "manga a", "chapters a", "pages a1", "manga b", "chapters b",
                                            "manga a", "chapters a", "pages a1", "manga c", "chapters c", "manga d",
                                            "chapters d", second}));
        EXPECT_EQ(report.sampled, 5u);
        EXPECT_EQ(report.catalogue, 7u);
        // unreadable 2 counts a1's two probes (it has no page count); b, c and d have no chapter
        // list and add nothing, and the catalogue is a to g, 7 ids.
        EXPECT_EQ(report.unreadable, 2u);
    }
}

// Each row: the numbers of one manga's chapters (ids x0, x1, …) and what they add.
TEST(CatalogueReport, CountsChaptersRepeatedAndMissingNumbersAndProbesTheHighest) {
    using Number = std::optional<double>;
    // duplicates is the count of numbered chapters minus their distinct values, so 3, 3, 3 gives 2
    // and 0, -0.0 gives 1; unnumbered counts absent and NaN numbers. The probe takes the highest
    // sorted chapter, with absent and NaN sorting as 0 and ties going to the later input: {1, NaN}
    // picks x0, {-2, absent} picks x1, and {0, -0.0} picks x1.
    const struct {
        std::vector<Number> numbers;
        std::size_t duplicates;
        std::size_t unnumbered;
        std::string probed;
    } cases[] = {
        {{1, 2, 2, std::nullopt}, 1, 1, "x2"},
        {{3, 3, 3}, 2, 0, "x2"},
        {{std::nullopt, std::nullopt, std::nullopt}, 0, 3, "x2"},
        {{nan, 1}, 0, 1, "x1"},
        {{1, nan}, 0, 1, "x0"},
        {{0, -0.0}, 1, 0, "x1"},
        {{-2, std::nullopt}, 0, 1, "x1"},
        {{9, 2, 5}, 0, 0, "x0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.numbers));
        CatalogueTestSource source;
        source.listing = {{{"m"}, false}};
        std::vector<SourceChapter> chapters;
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            chapters.push_back(CatalogueTestSource::chapter("x" + std::to_string(i), c.numbers[i]));
        source.chapterLists = {{"m", chapters}};
        // Only the expected chapter has two pages, so readable 1 shows the probe went to c.probed
        // and nowhere else.
        source.pageCounts = {{c.probed, 2}};
        const CatalogueReport report = reportCatalogue(source, CatalogueFeed::browse);
        EXPECT_EQ(report.chapters, std::vector<std::size_t>{c.numbers.size()});
        EXPECT_EQ(report.duplicateNumbers, std::vector<std::size_t>{c.duplicates});
        EXPECT_EQ(report.unnumbered, std::vector<std::size_t>{c.unnumbered});
        EXPECT_EQ(source.calls.back(), "pages " + c.probed);
        EXPECT_EQ(report.readable, 1u);
    }
}

// A manga with every detail the report counts filled in: description, authors, tags, a known
// status and a cover.
SourceManga detailed(std::string id) {
    SourceManga manga = CatalogueTestSource::item(std::move(id));
    manga.description = "A story.";
    manga.authors = {"Author"};
    manga.tags = {"Action"};
    manga.status = PublicationStatus::completed;
    manga.coverURL = URL::parse("https://provider.test/c.jpg");
    return manga;
}

// Each details test adds at most one per manga; failed details fall back to the
// list item, whose fields the feed filled in.
TEST(CatalogueReport, CountsWhatTheDetailsHold) {
    CatalogueTestSource source;
    source.listing = {{{"full", "blank", "artist", "hiatus", "failing"}, false}};
    source.details["full"] = detailed("full");
    SourceManga blank = CatalogueTestSource::item("blank");
    // This blank description must not count: description reaches 2 only from full and artist's
    // "x".
    blank.description = " \n\t\xE2\x80\xA8 ";
    source.details["blank"] = blank;
    SourceManga artist = CatalogueTestSource::item("artist");
    // Artists count towards authors: full's author and this artist give 2.
    artist.artists = {"Artist"};
    artist.description = "x";
    source.details["artist"] = artist;
    SourceManga hiatus = CatalogueTestSource::item("hiatus");
    hiatus.status = PublicationStatus::hiatus;
    hiatus.tags = {"a", "b"};
    source.details["hiatus"] = hiatus;
    const CatalogueReport report = reportCatalogue(source, CatalogueFeed::browse);
    // All five are sampled; failing has no details, so its list item stands in and adds nothing.
    // Status counts full's completed and hiatus's hiatus, and tags counts full and hiatus once
    // each, however many tags they hold.
    EXPECT_EQ(report.sampled, 5u);
    EXPECT_EQ(report.description, 2u);
    EXPECT_EQ(report.authors, 2u);
    EXPECT_EQ(report.tags, 2u);
    EXPECT_EQ(report.status, 2u);
    EXPECT_EQ(report.cover, 1u);
    // Every chapter list failed: no list entry, no probe.
    EXPECT_TRUE(report.chapters.empty());
    EXPECT_EQ(report.readable + report.unreadable, 0u);
}

TEST(CatalogueReport, FailedDetailsUseTheListItemAndTheChaptersGoByItsIdentifier) {
    // A source whose listing carries full records and whose details fail.
    class FullListing final : public MangaSource {
    public:
        std::vector<std::string> calls;
        const SourceManifest& manifest() const override { return manifest_; }
        SearchPage search(const std::string&, const std::vector<SourceFilter>&, std::int64_t) override {
            return SearchPage{{detailed("m1")}, 1, false};
        }
        // Details always fail, so the report can see these fields only through the fully filled
        // list item.
        SourceManga manga(const std::string&) override { throw SourceError::timeout(); }
        std::vector<SourceChapter> chapters(const std::string& mangaID) override {
            calls.push_back("chapters " + mangaID);
            return {};
        }
        std::vector<SourcePage> pages(const std::string&) override { return {}; }

    private:
        SourceManifest manifest_;
    } source;
    const CatalogueReport report = reportCatalogue(source, CatalogueFeed::browse);
    // Each of the five detail counts reaches 1 from the list item alone, and the chapter request
    // still uses the list's id.
    EXPECT_EQ(report.description + report.authors + report.tags + report.status + report.cover, 5u);
    EXPECT_EQ(source.calls, std::vector<std::string>{"chapters m1"});

    // Details that name another manga redirect nothing.
    CatalogueTestSource renamed;
    renamed.listing = {{{"m1"}, false}};
    // Details that return the id "other" do not change which id the chapters are requested for:
    // the call stays "chapters m1".
    renamed.details["m1"] = CatalogueTestSource::item("other");
    reportCatalogue(renamed, CatalogueFeed::browse);
    EXPECT_EQ(renamed.calls, (std::vector<std::string>{"search [] 0 1", "manga m1", "chapters m1"}));
}

// An empty chapter list adds to no list; a list without dates adds no date.
TEST(CatalogueReport, OnlyNonEmptyChapterListsContribute) {
    CatalogueTestSource source;
    source.listing = {{{"empty", "undated", "dated"}, false}};
    source.chapterLists = {{"empty", {}},
                           {"undated", {CatalogueTestSource::chapter("u1", 1)}},
                           {"dated", {CatalogueTestSource::chapter("d1", 1, Date{1'000})}}};
    // undated's u1 has one page (unreadable) and dated's d1 has five (readable); empty gets
    // neither a count entry nor a probe, and only dated adds to newestDates.
    source.pageCounts = {{"u1", 1}, {"d1", 5}};
    const CatalogueReport report = reportCatalogue(source, CatalogueFeed::browse);
    EXPECT_EQ(report.chapters, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(report.duplicateNumbers, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(report.unnumbered, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(report.newestDates, std::vector<Date>{Date{1'000}});
    EXPECT_EQ(report.readable, 1u);
    EXPECT_EQ(report.unreadable, 1u);
}

TEST(CatalogueReport, ListsEachMangasNewestDateNewestFirst) {
    CatalogueTestSource source;
    source.listing = {{{"a", "b", "c", "d"}, false}};
    // Builds chapters id0, id1, … numbered by their position, with the given dates in seconds.
    const auto dated = [](const char* id, std::vector<double> seconds) {
        std::vector<SourceChapter> chapters;
        for (std::size_t i = 0; i < seconds.size(); ++i)
            chapters.push_back(CatalogueTestSource::chapter(id + std::to_string(i), double(i), Date{seconds[i]}));
        return chapters;
    };
    source.chapterLists = {{"a", dated("a", {1'600'000'000, 1'700'000'000.75})},
                           {"b", dated("b", {1'800'000'000})},
                           {"c", dated("c", {1'500'000'000})},
                           {"d", dated("d", {1'700'000'000.25, 1'000})}};
    const CatalogueReport report = reportCatalogue(source, CatalogueFeed::browse);
    // Each manga contributes only its own latest date, and the list is sorted newest first: a's
    // 1,700,000,000.75 outranks d's .25, although the JSON shows both as the same second.
    EXPECT_EQ(report.newestDates, (std::vector<Date>{Date{1'800'000'000}, Date{1'700'000'000.75},
                                                     Date{1'700'000'000.25}, Date{1'500'000'000}}));
    const std::string line = reportLine(report);
    EXPECT_NE(line.find(R"("newestDates":["2027-01-15T08:00:00Z","2023-11-14T22:13:20Z","2023-11-14T22:13:20Z",)"
                        R"("2017-07-14T02:40:00Z"])"),
              std::string::npos)
        << line;
}

TEST(CatalogueReport, WritesNineteenMembersInKeyOrder) {
    // Page 1 has a and b with next set, and page 2 fails, which sets listError while the catalogue
    // stays complete. Only a has details and chapters: two chapters both numbered 1 give
    // duplicateNumbers 1, a1's date 0 prints as the epoch, and the probe goes to a2, the later of
    // the equal numbers, whose 2 pages make it readable.
    CatalogueTestSource source;
    source.listing = {{{"a", "b"}, true}, {{}, false, SourceError::unknown("x/y")}};
    source.details["a"] = detailed("a");
    source.chapterLists = {{"a", {CatalogueTestSource::chapter("a1", 1, Date{0}), CatalogueTestSource::chapter("a2", 1)}}};
    source.pageCounts = {{"a2", 2}};
    EXPECT_EQ(reportLine(reportCatalogue(source, CatalogueFeed::browse)),
              R"({"authors":1,"catalogue":2,"catalogueComplete":true,"chapters":[2],"cover":1,"description":1,)"
              R"("duplicateNumbers":[1],"id":"en.example","languages":["en","pt-BR"],)"
              R"x("listError":"unknown(details: Optional(\"x\/y\"))","name":"Ex\/ample",)x"
              R"("newestDates":["1970-01-01T00:00:00Z"],"rating":"everyone","readable":1,"sampled":2,"status":1,)"
              R"("tags":1,"unnumbered":[0],"unreadable":0})");
}

}  // namespace
}  // namespace karvel::cli
