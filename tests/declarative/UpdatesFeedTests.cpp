/*
 * Tests the updates feed, which is built from a definition's updates operation, optionally
 * narrowed by the latest operation and ordered by chapter date. updatesDefinition gives both
 * operations the same JSON shape; each test answers their URLs through the fake network, then
 * reads back the manga ids and the requests made. The cases cover when updates are offered,
 * removal of repeated manga, and the window of latest pages fetched around an updates page and
 * which manga it keeps. They also cover empty or failing latest pages, the date order, and when
 * paid chapters are hidden.
 */
#include <gtest/gtest.h>

#include <string>

#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

const char* const searchShaped = R"({"endpoint": {"url": "https://example.com/%s/{page}"}, "format": "json",
    "records": "items", "nextPage": "next",
    "manga": {"id": {"path": "id"}, "title": {"path": "id"}, "latestChapterDate": {"path": "date"},
              "latestChapterDateFormat": {"formats": ["iso8601"]}}})";

std::string operation(const std::string& name) {
    std::string json = searchShaped;
    json.replace(json.find("%s"), 2, name);
    return json;
}

JSONValue updatesDefinition(bool requireLatest, bool sortByDate) {
    auto definition = baseDefinition();
    // Each switch below is written only when true, so false leaves its key absent.
    setJSON(definition, "updates", operation("updates"));
    setJSON(definition, "latest", operation("latest"));
    if (requireLatest) setJSON(definition, "updatesRequireLatest", "true");
    if (sortByDate) setJSON(definition, "updatesSortByChapterDate", "true");
    return definition;
}

std::vector<std::string> idsOf(const SearchPage& page) {
    std::vector<std::string> ids;
    for (const auto& manga : page.items) ids.push_back(manga.id);
    return ids;
}

}  // namespace

TEST(UpdatesFeed, WithoutAnUpdatesOperation) {
    SourceUnderTest source(baseDefinition());
    EXPECT_FALSE(source->offersUpdates());
    // Without an updates operation, the call throws unsupportedOperation and sends nothing.
    EXPECT_EQ(errorOf([&] { source->updates(1); }), "unsupportedOperation");
    EXPECT_TRUE(source.network->requests.empty());

    auto switches = baseDefinition();
    setJSON(switches, "updates", operation("updates"));
    // An updates operation with the switch off, and no latest operation at all, is enough to offer
    // updates.
    setJSON(switches, "updatesRequireLatest", "false");
    EXPECT_TRUE(SourceUnderTest(switches)->offersUpdates());
}

TEST(UpdatesFeed, RepeatedMangaKeepTheirFirstPlace) {
    SourceUnderTest source(updatesDefinition(false, false));
    source.network->answer("https://example.com/updates/1",
                           R"({"next": 1, "items": [{"id": "a"}, {"id": "b"}, {"id": "a"}, {"id": "c"}, {"id": "b"}]})");
    // a and b appear twice, and each keeps the place of its first appearance; the next value 1
    // makes hasNextPage true.
    auto page = source->updates(1);
    EXPECT_EQ(idsOf(page), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(page.page, 1);
    EXPECT_TRUE(page.hasNextPage);
}

TEST(UpdatesFeed, TheLatestWindowAroundThePage) {
    // Traced from the cases: an updates page p fetches latest pages p-1, p and p+1, dropping any
    // below 1. So page 1 fetches 1 and 2, page 0 fetches only 1, and page -1 fetches none.
    struct Case {
        std::int64_t page;
        std::vector<std::string> latestPages;
    } cases[] = {
        {1, {"1", "2"}}, {2, {"1", "2", "3"}}, {5, {"4", "5", "6"}}, {0, {"1"}}, {-1, {}},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(updatesDefinition(true, false));
        source.network->answering = [](const RequestDescriptor& request) {
            const auto& path = request.url.path();
            if (path.starts_with("/updates/"))
                return FakeAnswer{R"({"items": [{"id": "a"}, {"id": "gone"}, {"id": "b"}]})", {}, {}};
            // Latest page n lists "p<n>", and "a" on page 2, "b" on the page after the updates page.
            const std::string n = path.substr(std::string("/latest/").size());
            std::string items = R"({"id": "p)" + n + "\"}";
            if (n == "2") items += R"(, {"id": "a"})";
            if (n == "6" || n == "1") items += R"(, {"id": "b"})";
            return FakeAnswer{R"({"items": [)" + items + "]}", {}, {}};
        };
        auto page = source->updates(c.page);
        std::vector<std::string> latestPages;
        // Request 0 is the updates page itself, checked below; the rest are latest pages, and
        // substr(8) drops the /latest/ prefix.
        for (std::size_t i = 1; i < source.network->requests.size(); ++i) {
            const auto& path = source.network->requests[i].url.path();
            ASSERT_TRUE(path.starts_with("/latest/")) << path;
            latestPages.push_back(path.substr(8));
        }
        EXPECT_EQ(source.network->requests.at(0).url.path(), "/updates/" + std::to_string(c.page));
        EXPECT_EQ(latestPages, c.latestPages) << c.page;
        std::vector<std::string> expected;
        // Only updates whose id is on a fetched latest page survive, in updates order. a is on
        // latest page 2 and b on pages 1 and 6, so pages 1 and 2 keep a and b, pages 5 and 0 keep
        // only b, page -1 keeps nothing, and gone is never kept.
        if (c.page == 1 || c.page == 2) expected = {"a", "b"};
        if (c.page == 5 || c.page == 0) expected = {"b"};
        EXPECT_EQ(idsOf(page), expected) << c.page;
        EXPECT_EQ(page.page, c.page);
    }
}

TEST(UpdatesFeed, EmptyOrFailingLatestPages) {
    SourceUnderTest empty(updatesDefinition(true, false));
    empty.network->answer("https://example.com/updates/3", R"({"next": true, "items": [{"id": "a"}]})");
    for (int n : {2, 3, 4}) empty.network->answer("https://example.com/latest/" + std::to_string(n), R"({"items": []})");
    // Page 3 fetches latest pages 2, 3 and 4, all empty, so a is dropped; the page number and
    // hasNextPage still come from the updates answer.
    auto page = empty->updates(3);
    EXPECT_TRUE(page.items.empty());
    EXPECT_EQ(page.page, 3);
    EXPECT_TRUE(page.hasNextPage);

    SourceUnderTest failing(updatesDefinition(true, false));
    failing.network->answer("https://example.com/updates/1", R"({"items": [{"id": "a"}]})");
    failing.network->answer("https://example.com/latest/1", R"({"items": [{"id": "a"}]})");
    failing.network->fail("https://example.com/latest/2", SourceError::timeout());
    // Latest page 2 times out, and the error reaches the caller even though page 1 already listed
    // a.
    EXPECT_EQ(errorOf([&] { failing->updates(1); }), "timeout");
}

TEST(UpdatesFeed, ChapterDateOrder) {
    const std::string items = R"({"items": [
        {"id": "old", "date": "2024-01-01T00:00:00Z"}, {"id": "none"},
        {"id": "new", "date": "2024-03-01T00:00:00Z"}, {"id": "tie1", "date": "2024-02-01T00:00:00Z"},
        {"id": "bad", "date": "soon"}, {"id": "tie2", "date": "2024-02-01T00:00:00Z"},
        {"id": "late", "date": "2024-04-01T00:00:00Z"}]})";
    SourceUnderTest sorted(updatesDefinition(false, true));
    sorted.network->answer("https://example.com/updates/1", items);
    // Newest date first. none has no date and bad cannot be parsed, so both are left out, and tie1
    // and tie2 keep their updates order.
    EXPECT_EQ(idsOf(sorted->updates(1)), (std::vector<std::string>{"late", "new", "tie1", "tie2", "old"}));

    // Both switches: the latest filter first, then the date order.
    SourceUnderTest both(updatesDefinition(true, true));
    both.network->answer("https://example.com/updates/1", items);
    both.network->answer("https://example.com/latest/1", R"({"items": [{"id": "old"}, {"id": "none"}]})");
    both.network->answer("https://example.com/latest/2", R"({"items": [{"id": "tie2"}, {"id": "new"}]})");
    // Latest pages 1 and 2 keep old, none, tie2 and new; the date order then puts new before tie2
    // before old and leaves out none.
    EXPECT_EQ(idsOf(both->updates(1)), (std::vector<std::string>{"new", "tie2", "old"}));
}

TEST(UpdatesFeed, HidesPaidChaptersFromTheChaptersRecordsPath) {
    // Each records path with a bracketed condition, and li.Premium, reports hidden paid chapters;
    // the plain paths data.chapters and li.chapter do not.
    struct Case {
        std::string records;
        bool hides;
    } cases[] = {
        {"data.chapters[IsLocked=false]", true}, {"chapters[coin=0]", true}, {"li.Premium", true},
        {"data.chapters", false},               {"li.chapter", false},
    };
    for (const auto& c : cases) {
        auto definition = baseDefinition();
        setPath(definition, "chapters.records", JSONValue(c.records));
        EXPECT_EQ(SourceUnderTest(definition)->hidesPaidChapters(), c.hides) << c.records;
    }
}
