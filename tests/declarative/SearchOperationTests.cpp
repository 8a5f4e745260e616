/*
 * Exercises the declarative search operation through SourceUnderTest, whose fake network either
 * answers every request through an `answering` callback or maps exact URLs to bodies. The tests
 * cover how a page number becomes the page, pageIndex and offset template values, and when it is
 * refused. They also cover the limits on caller filters and how those filters merge with declared
 * ones, the browse endpoint for blank queries, which mapping failures are tolerated, how
 * hasNextPage is decided, and the case- and accent-folding title filter. Each case builds a fresh
 * source, so recorded requests never carry over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"
#include "declarative/SearchOperation.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

// A search whose one result is titled "page|pageIndex|offset", offset "-" when absent.
JSONValue valuesEchoingSearch(std::optional<int> pageSize) {
    auto definition = baseDefinition();
    // The title is built only from template values, so the record's own fields never reach it and
    // the title alone shows what the operation computed.
    setJSON(definition, "search.manga.title", R"({"parts": [{"valueName": "page"}, {"constant": "|"},
        {"valueName": "pageIndex"}, {"constant": "|"}, {"valueName": "offset", "defaultValue": "-"}]})");
    // Without a page size there is no offset value, which is why the cases without one expect the
    // "-" default.
    if (pageSize) setPath(definition, "search.pageSize", JSONValue(*pageSize));
    return definition;
}

std::string echoedValues(SourceUnderTest& source, std::int64_t page) {
    // The record has an id but no title field, and any URL gets this answer, so the test need not
    // know which URL the values produced.
    source.network->answering = [](const RequestDescriptor&) {
        return FakeAnswer{R"({"items": [{"id": "1"}]})", {}, {}};
    };
    auto result = source->search("x", {}, page);
    // The returned page number is the requested one unchanged, even for negative pages.
    EXPECT_EQ(result.page, page);
    return result.items.at(0).title;
}

std::string records(int count, int failing) {
    std::string json = R"({"items": [)";
    // Example: records(3, 1) yields ids 0, 1 and 2, where only 1 and 2 carry the titles T1 and T2.
    for (int i = 0; i < count; ++i) {
        if (i) json += ",";
        // A failing record has no title.
        json += i < failing ? R"({"id": ")" + std::to_string(i) + "\"}"
                            : R"({"id": ")" + std::to_string(i) + R"(", "title": "T)" + std::to_string(i) + "\"}";
    }
    return json + "]}";
}

}  // namespace

// Traced from the cases: pageIndex is page minus one, floored at zero, and offset is pageIndex
// times the page size, so page 3 at size 20 gives index 2 and offset 40. The last case sits at the
// edge: 18446744073709550 times 500 is 9223372036854775000, just below the int64 maximum
// 9223372036854775807. Without a page size, zero and negative pages are accepted.
TEST(SearchOperation, PageOffsetAndPageIndex) {
    struct Case {
        std::optional<int> pageSize;
        std::int64_t page;
        std::string expected;
    } cases[] = {
        {20, 1, "1|0|0"},
        {20, 3, "3|2|40"},
        {std::nullopt, 0, "0|0|-"},
        {std::nullopt, -5, "-5|0|-"},
        {std::nullopt, std::numeric_limits<std::int64_t>::min(), "-9223372036854775808|0|-"},
        {500, 18446744073709551LL, "18446744073709551|18446744073709550|9223372036854775000"},
    };
    for (const auto& c : cases) {
        // A new source per case, since each definition differs in its page size.
        SourceUnderTest source(valuesEchoingSearch(c.pageSize));
        EXPECT_EQ(echoedValues(source, c.page), c.expected) << c.page;
    }
}

TEST(SearchOperation, PagesWhoseOffsetCannotBeComputedAreOutOfRange) {
    // With page size 500, every page below 1 is refused, and so is 18446744073709553: its index
    // 18446744073709552 times 500 is 9223372036854776000, past the int64 maximum.
    const std::int64_t pages[] = {0, -1, std::numeric_limits<std::int64_t>::min(), 18446744073709553LL,
                                  std::numeric_limits<std::int64_t>::max()};
    for (auto page : pages) {
        SourceUnderTest source(valuesEchoingSearch(500));
        EXPECT_EQ(errorOf([&] { source->search("x", {}, page); }), parseFailed("Page number out of range")) << page;
        // The refusal comes before any request is sent and before the provider is called.
        EXPECT_TRUE(source.network->requests.empty());
        EXPECT_EQ(source.provider->calls, 0);
    }
}

TEST(SearchOperation, FilterLimits) {
    // Builds `count` filters named f0, f1 and so on, each with the value "v".
    const auto many = [](int count) {
        std::vector<SourceFilter> filters;
        for (int i = 0; i < count; ++i) filters.push_back({"f" + std::to_string(i), "v"});
        return filters;
    };
    // From the cases: up to 32 filters pass and 33 are refused. A name must begin with a letter,
    // may not hold a hyphen, may not be empty, and may be at most 64 characters ("a" plus 63). A
    // value may be at most 4096 characters. An empty expected text means the search succeeds.
    struct Case {
        std::vector<SourceFilter> filters;
        std::string expected;
    } cases[] = {
        {many(32), ""},
        {many(33), parseFailed("Too many filters")},
        {{{"a-b", "v"}}, parseFailed("Invalid filter value")},
        {{{"1a", "v"}}, parseFailed("Invalid filter value")},
        {{{"", "v"}}, parseFailed("Invalid filter value")},
        {{{"_a", "v"}}, parseFailed("Invalid filter value")},
        {{{"a" + std::string(63, 'b'), "v"}}, ""},
        {{{"a" + std::string(64, 'b'), "v"}}, parseFailed("Invalid filter value")},
        {{{"a", std::string(4096, 'v')}}, ""},
        {{{"a", std::string(4097, 'v')}}, parseFailed("Invalid filter value")},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(baseDefinition());
        source.network->answering = [](const RequestDescriptor&) { return FakeAnswer{R"({"items": []})", {}, {}}; };
        EXPECT_EQ(errorOf([&] { source->search("x", c.filters, 1); }), c.expected) << c.filters.size();
        // A successful search sends exactly one request; a refused one sends none.
        EXPECT_EQ(source.network->requests.size(), c.expected.empty() ? 1u : 0u);
    }
    // The page test comes before the filter tests.
    auto definition = baseDefinition();
    // A page size is needed here, since without one page 0 would be accepted.
    setPath(definition, "search.pageSize", JSONValue(10));
    SourceUnderTest paged(definition);
    EXPECT_EQ(errorOf([&] { paged->search("x", many(33), 0); }), parseFailed("Page number out of range"));
}

TEST(SearchOperation, FilterValuesFromDeclarationsAndTheCaller) {
    auto definition = baseDefinition();
    setJSON(definition, "search.endpoint", R"({"url": "https://example.com/search",
        "query": {"fx": "{filter_x}", "fy": "{filter_y}", "fz": "{filter_z}", "fh": "{filter_h}"}})");
    // y has a default, z has none, and h is hidden with a default; x is not declared at all.
    setJSON(definition, "filters", R"([
        {"id": "y", "title": "Y", "kind": "text", "defaultValue": "dy"},
        {"id": "z", "title": "Z", "kind": "text"},
        {"id": "h", "title": "H", "kind": "text", "defaultValue": "dh", "isHidden": true}])");
    SourceUnderTest source(definition);
    source.network->answering = [](const RequestDescriptor&) { return FakeAnswer{R"({"items": []})", {}, {}}; };
    // Traced into the expected key: x comes from the caller alone, and y falls back to its default
    // dy. z, with no default, becomes empty, and h takes the caller's later value "second" over
    // both the earlier one and its hidden default. The query items appear in name order, not in
    // declaration order.
    source->search("x", {{"x", "1"}, {"h", "first"}, {"h", "second"}}, 1);
    EXPECT_EQ(source.network->keys(),
              std::vector<std::string>{"https://example.com/search?fh=second&fx=1&fy=dy&fz="});
    // An undeclared filter the caller does not pass has no value at all.
    EXPECT_EQ(errorOf([&] { source->search("x", {}, 1); }), parseFailed("Missing template value: filter_x"));
}

TEST(SearchOperation, ABlankQueryBrowses) {
    auto definition = baseDefinition();
    // The browse endpoint still receives the query, so blank text is sent unchanged as q.
    setJSON(definition, "search.browseEndpoint",
            R"({"url": "https://example.com/browse", "query": {"q": "{query}"}})");
    setJSON(definition, "search.browseRecords", R"("catalogue")");
    SourceUnderTest source(definition);
    // A query of only spaces counts as blank and goes to the browse endpoint, whose records are
    // read at catalogue; a non-blank query still uses the search endpoint.
    source.network->answer("https://example.com/browse?q=   ", R"({"catalogue": [{"id": "b", "title": "B"}]})");
    source.network->answer("https://example.com/search?q=x", R"({"items": [{"id": "s", "title": "S"}]})");
    EXPECT_EQ(source->search("   ", {}, 1).items.at(0).id, "b");
    EXPECT_EQ(source->search("x", {}, 1).items.at(0).id, "s");

    // Without browseRecords the browse endpoint's answer is read at records.
    auto noRecords = definition;
    setJSON(noRecords, "search.browseRecords", "null");
    SourceUnderTest plain(noRecords);
    plain.network->answer("https://example.com/browse?q=", R"({"items": [{"id": "b", "title": "B"}]})");
    // The empty query is blank too, and the browse URL carries q with no value.
    EXPECT_EQ(plain->search("", {}, 1).items.at(0).id, "b");

    // Without a browse endpoint the search endpoint serves the blank query.
    SourceUnderTest searchOnly(baseDefinition());
    searchOnly.network->answer("https://example.com/search?q=  ", R"({"items": []})");
    // An answer with no items is a success, not an error.
    EXPECT_EQ(errorOf([&] { searchOnly->search("  ", {}, 1); }), "");
}

TEST(SearchOperation, RecordsThatFailToMapAreSkippedUnlessNoneMaps) {
    // records(5, 2) keeps the 3 titled records and drops the 2 without titles; the search throws
    // only when all 5 fail. An empty list is not a failure, but a collection that is an object
    // rather than an array is.
    struct Case {
        std::string body;
        std::size_t items;
        std::string expected;
    } cases[] = {
        {records(5, 2), 3, ""},
        {records(5, 5), 0, parseFailed("Required field is missing")},
        {R"({"items": []})", 0, ""},
        // Every record fails; the first record's failure is reported.
        {R"({"items": [{"id": "1", "title": 5}, {"id": "2"}]})", 0,
         parseFailed("split requires a string and non-empty separator")},
        {R"({"items": [{"id": "2"}, {"id": "1", "title": 5}]})", 0, parseFailed("Required field is missing")},
        {R"({"items": {}})", 0, parseFailed("JSON collection path not found: items")},
    };
    auto definition = baseDefinition();
    // Each title is split at commas and its first part kept, so a numeric title fails inside split
    // while a missing one fails as a required field; the message then shows which record was
    // reported.
    setJSON(definition, "search.manga.title",
            R"({"path": "title", "transforms": [{"kind": "split", "argument": ","}, {"kind": "first"}]})");
    for (const auto& c : cases) {
        SourceUnderTest source(definition);
        source.network->answer("https://example.com/search?q=x", c.body);
        // Declared outside the call so its item count can be checked even when search throws and
        // the assignment never runs.
        SearchPage page;
        EXPECT_EQ(errorOf([&] { page = source->search("x", {}, 1); }), c.expected) << c.body;
        EXPECT_EQ(page.items.size(), c.items) << c.body;
    }
}

TEST(SearchOperation, NextPageFromThePathOrTheRawRecordCount) {
    // From the cases, with page size 20: without a nextPage path, 20 raw records mean another page
    // even though 3 fail to map and only 17 items return, while 19 records do not. With nextPage
    // set to next, the record count no longer matters: 20 records without a next field give false,
    // and a next value of 2 gives true.
    struct Case {
        std::optional<std::string> nextPage;
        std::string body;
        bool hasNextPage;
    } cases[] = {
        {std::nullopt, records(20, 3), true},
        {std::nullopt, records(19, 0), false},
        {"next", records(20, 0), false},
        {"next", R"({"next": 2, "items": [{"id": "1", "title": "T"}]})", true},
    };
    for (const auto& c : cases) {
        auto definition = baseDefinition();
        setPath(definition, "search.pageSize", JSONValue(20));
        if (c.nextPage) setPath(definition, "search.nextPage", JSONValue(*c.nextPage));
        SourceUnderTest source(definition);
        source.network->answer("https://example.com/search?q=x", c.body);
        EXPECT_EQ(source->search("x", {}, 1).hasNextPage, c.hasNextPage) << c.body.substr(0, 40);
    }
    // Without a page size, even 100 records never imply a next page.
    SourceUnderTest unpaged(baseDefinition());
    unpaged.network->answer("https://example.com/search?q=x", records(100, 0));
    EXPECT_FALSE(unpaged->search("x", {}, 1).hasNextPage);
}

TEST(SearchOperation, TitleFilterFoldsCaseAndDiacritics) {
    auto definition = baseDefinition();
    setJSON(definition, "search.filterTitleByQuery", "true");
    // Alternative titles are mapped, yet Magic School, whose only match is its alt entry ecole, is
    // still dropped, so the filter reads only the title.
    setJSON(definition, "search.manga.alternativeTitles", R"({"path": "alt"})");
    setJSON(definition, "latest", R"({"endpoint": {"url": "https://example.com/latest"}, "format": "json",
        "records": "items", "filterTitleByQuery": true,
        "manga": {"id": {"path": "id"}, "title": {"path": "title"}}})");
    const std::string body = R"({"items": [{"id": "1", "title": "École de magie"},
        {"id": "2", "title": "Magic School", "alt": ["ecole"]}, {"id": "3", "title": "LA GRANDE ECOLE"}]})";
    SourceUnderTest source(definition);
    source.network->answer("https://example.com/search?q= ecole ", body);
    source.network->answer("https://example.com/latest", body);
    // The spaces around the query do not stop matches on titles that begin or end with ecole, and
    // É and capitals fold to match it.
    auto page = source->search(" ecole ", {}, 1);
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].id, "1");
    EXPECT_EQ(page.items[1].id, "3");
    // Latest sets filterTitleByQuery too, but it runs with an empty query, so all 3 records
    // remain.
    EXPECT_EQ(source->latest(1).items.size(), 3u);

    // Folding maps ß to ss and Ç to c; in the last check the space inside the query is kept, so
    // Cava does not contain it.
    EXPECT_TRUE(titleContainsQuery("Straße", "STRASSE"));
    EXPECT_TRUE(titleContainsQuery("Ça va", "ca"));
    EXPECT_FALSE(titleContainsQuery("Cava", "ça v"));
}

TEST(SearchOperation, LatestRunsWithAnEmptyQueryAndItsBrowseEndpoint) {
    auto definition = baseDefinition();
    setJSON(definition, "latest", R"({"endpoint": {"url": "https://example.com/latest/{page}"},
        "browseEndpoint": {"url": "https://example.com/browse-latest/{page}", "query": {"q": "{query}"}},
        "format": "json", "records": "items", "manga": {"id": {"path": "id"}, "title": {"path": "title"}}})");
    SourceUnderTest source(definition);
    // Latest uses its browse endpoint instead of its own endpoint, fills {page} with 2, and sends
    // the empty query as q=.
    source.network->answer("https://example.com/browse-latest/2?q=", records(1, 0));
    auto page = source->latest(2);
    EXPECT_EQ(page.page, 2);
    EXPECT_EQ(page.items.size(), 1u);
}
