/*
 * Tests the chapters operation of a declarative source against a fake network. pagedChapters
 * builds a definition whose endpoint carries page and offset query items, with an optional page
 * size and page cap. pageOf reads the page back from each request, so a fake answer can vary per
 * page. The cases pin when paging stops and how repeated ids are treated. They also cover how
 * mapping failures and conflicting context values end the call, and that preflight and
 * records-path placeholders run again for every page.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

// Chapters requested with the page and offset as query items.
JSONValue pagedChapters(std::optional<int> pageSize, std::optional<int> maximumPages = std::nullopt) {
    auto definition = baseDefinition();
    setJSON(definition, "chapters.endpoint",
            R"({"url": "https://example.com/chapters/{mangaID}", "query": {"page": "{page}", "offset": "{offset}"}})");
    if (pageSize) setPath(definition, "chapters.pageSize", JSONValue(*pageSize));
    if (maximumPages) setPath(definition, "chapters.maximumPages", JSONValue(*maximumPages));
    return definition;
}

// `count` chapter records with ids prefix + 0, prefix + 1, ...
std::string chapterRecords(int count, const std::string& prefix) {
    std::string json = R"({"chapters": [)";
    // With count 2 and prefix p1-, this gives ids p1-0 and p1-1.
    for (int i = 0; i < count; ++i) json += (i ? "," : "") + std::string(R"({"id": ")") + prefix + std::to_string(i) + "\"}";
    return json + "]}";
}

int pageOf(const RequestDescriptor& request) {
    for (const auto& item : request.queryItems)
        if (item.name == "page") return std::stoi(item.value);
    return 0;
}

std::vector<std::string> idsOf(const std::vector<SourceChapter>& chapters) {
    std::vector<std::string> ids;
    for (const auto& chapter : chapters) ids.push_back(chapter.id);
    return ids;
}

}  // namespace

// With no page size, page 1 and offset 0 still fill the template, repeated ids in the single
// response are kept, and the space in the manga id is percent-encoded in the path.
TEST(ChaptersOperation, WithoutPageSizeOneRequestKeepsRepeats) {
    SourceUnderTest source(pagedChapters(std::nullopt));
    source.network->answer("https://example.com/chapters/m%201?offset=0&page=1",
                           R"({"chapters": [{"id": "a"}, {"id": "a"}, {"id": "b"}]})");
    auto chapters = source->chapters("m 1");
    EXPECT_EQ(idsOf(chapters), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_EQ(chapters[0].mangaID, "m 1");
    EXPECT_EQ(chapters[0].language, "en");
    EXPECT_EQ(source.network->requests.size(), 1u);
}

// A page must be full and bring a new id for paging to go on; a short or empty page, a page of
// only repeats or only skipped records, or reaching maximumPages stops it, and with no maximum set
// the always-full case stops after twenty pages.
TEST(ChaptersOperation, Paging) {
    struct Case {
        std::string name;
        std::optional<int> pageSize, maximumPages;
        std::function<FakeAnswer(int page)> answer;
        std::vector<std::string> expectedKeys;  // checked when not empty
        std::size_t requests;
        std::size_t chapters;
        std::string failure;
    } cases[] = {
        {"short second page", 50, std::nullopt,
         [](int page) { return FakeAnswer{chapterRecords(page == 1 ? 50 : 49, "p" + std::to_string(page) + "-"), {}, {}}; },
         {"https://example.com/chapters/m?offset=0&page=1", "https://example.com/chapters/m?offset=50&page=2"}, 2, 99,
         ""},
        {"second page repeats the first", 2, std::nullopt,
         [](int) { return FakeAnswer{chapterRecords(2, "c"), {}, {}}; }, {}, 2, 2, ""},
        {"repeats within and across pages", 3, std::nullopt,
         [](int page) {
             // Page 1 counts as full at three records despite its repeat, so page 2 is fetched and
             // a, b and c are each kept once.
             return FakeAnswer{page == 1 ? R"({"chapters": [{"id": "a"}, {"id": "a"}, {"id": "b"}]})"
                                         : R"({"chapters": [{"id": "b"}, {"id": "c"}]})",
                               {}, {}};
         },
         {}, 2, 3, ""},
        {"full page without usable ids", 2, std::nullopt,
         [](int) { return FakeAnswer{R"({"chapters": [{"skip": true}, {"skip": true}]})", {}, {}}; }, {}, 1, 0, ""},
        {"always full and new", 1, std::nullopt,
         [](int page) { return FakeAnswer{chapterRecords(1, "p" + std::to_string(page) + "-"), {}, {}}; }, {}, 20, 20,
         ""},
        {"maximum pages", 1, 1,
         [](int page) { return FakeAnswer{chapterRecords(1, "p" + std::to_string(page) + "-"), {}, {}}; }, {}, 1, 1,
         ""},
        {"third page fails", 1, std::nullopt,
         [](int page) {
             // A failure on the third page fails the whole call, so the chapters from the first
             // two are not returned.
             if (page == 3) return FakeAnswer{{}, {}, SourceError::contentUnavailable()};
             return FakeAnswer{chapterRecords(1, "p" + std::to_string(page) + "-"), {}, {}};
         },
         {}, 3, 0, "contentUnavailable"},
        {"empty page", 5, std::nullopt, [](int) { return FakeAnswer{R"({"chapters": []})", {}, {}}; }, {}, 1, 0, ""},
    };
    for (const auto& c : cases) {
        auto definition = pagedChapters(c.pageSize, c.maximumPages);
        // The skip rule supplies the dropped records of the case with no usable ids.
        setJSON(definition, "chapters.chapter.skipWhenTrue", R"({"path": "skip"})");
        SourceUnderTest source(definition);
        source.network->answering = [&](const RequestDescriptor& request) { return c.answer(pageOf(request)); };
        std::vector<SourceChapter> chapters;
        // Cases with no failure expect the empty string, which errorOf returns when nothing is
        // thrown.
        EXPECT_EQ(errorOf([&] { chapters = source->chapters("m"); }), c.failure) << c.name;
        EXPECT_EQ(source.network->requests.size(), c.requests) << c.name;
        EXPECT_EQ(chapters.size(), c.chapters) << c.name;
        if (!c.expectedKeys.empty()) {
            EXPECT_EQ(source.network->keys(), c.expectedKeys) << c.name;
        }
    }
}

// A record failing its id is skipped when another record maps; when every record fails, the
// missing-field error is reported.
TEST(ChaptersOperation, RecordFailuresAreToleratedWhileAnotherRecordMaps) {
    SourceUnderTest source(baseDefinition());
    source.network->answer("https://example.com/chapters/m", R"({"chapters": [{"title": "no id"}, {"id": "2"}]})");
    EXPECT_EQ(idsOf(source->chapters("m")), std::vector<std::string>{"2"});

    source.network->answer("https://example.com/chapters/m", R"({"chapters": [{"title": "no id"}, {"id": ""}]})");
    EXPECT_EQ(errorOf([&] { source->chapters("m"); }), parseFailed("Required field is missing"));

    // With paging, the failing page ends the call as the first page it fetched.
    SourceUnderTest paged(pagedChapters(2));
    paged.network->answering = [](const RequestDescriptor&) {
        return FakeAnswer{R"({"chapters": [{"title": "x"}, {"title": "y"}]})", {}, {}};
    };
    EXPECT_EQ(errorOf([&] { paged->chapters("m"); }), parseFailed("Required field is missing"));
    // The error stops paging after one request even though that page was full.
    EXPECT_EQ(paged.network->requests.size(), 1u);
}

// Context values named offset, page or mangaID clash with the operation's own placeholders and are
// refused before any request is sent; other keys pass, and the context's session id is set on the
// request.
TEST(ChaptersOperation, ContextValuesMayNotReplaceTheOperationsOwn) {
    for (const char* key : {"offset", "page", "mangaID"}) {
        SourceUnderTest source(pagedChapters(10));
        source.provider->fixed = {{{key, "1"}}, std::nullopt};
        EXPECT_EQ(errorOf([&] { source->chapters("m"); }), parseFailed("Invalid declarative context")) << key;
        EXPECT_TRUE(source.network->requests.empty());
    }
    SourceUnderTest accepted(pagedChapters(std::nullopt));
    accepted.provider->fixed = {{{"id", "1"}}, "s"};
    accepted.network->answer("https://example.com/chapters/m?offset=0&page=1", chapterRecords(1, "c"));
    EXPECT_EQ(accepted->chapters("m").size(), 1u);
    EXPECT_EQ(accepted.network->requests.at(0).sessionID, "s");
}

// With page size 1 and two pages, the preflight runs before each page, making four requests, and
// its extracted lang fills the records path each time.
TEST(ChaptersOperation, RecordsPathPlaceholdersAndPreflightRunForEveryPage) {
    auto definition = pagedChapters(1, 2);
    setJSON(definition, "chapters.records", R"("data.{lang}")");
    setJSON(definition, "chapters.preflight", R"([{"id": "s", "endpoint": {"url": "https://example.com/lang"},
        "format": "json", "extract": {"lang": {"path": "lang"}}}])");
    SourceUnderTest source(definition);
    source.network->answering = [](const RequestDescriptor& request) {
        if (request.url.text() == "https://example.com/lang") return FakeAnswer{R"({"lang": "en-GB"})", {}, {}};
        return FakeAnswer{R"({"data": {"en-GB": [{"id": "c)" + std::to_string(pageOf(request)) + R"("}]}})", {}, {}};
    };
    EXPECT_EQ(idsOf(source->chapters("m")), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(source.network->requests.size(), 4u);

    // An extracted value containing a space is refused as a records-path segment, and the error
    // names the placeholder.
    source.network->answering = [](const RequestDescriptor&) { return FakeAnswer{R"({"lang": "en GB"})", {}, {}}; };
    EXPECT_EQ(errorOf([&] { source->chapters("m"); }), parseFailed("Invalid records path value: lang"));
}
