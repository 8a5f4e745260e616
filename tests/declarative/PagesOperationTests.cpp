/*
 * Tests the pages operation of a declarative source, which turns a chapter's page listing into an
 * ordered list of image URLs, and the image requests built from those pages. Each test builds a
 * definition with baseDefinition and setJSON and wraps it in SourceUnderTest. It then scripts
 * answers on the fake network and calls pages or prepareImageRequest, comparing the results, or
 * the error text from errorOf. Records come from selectors over the HTML, with a script fallback
 * that reads a JSON array embedded after a marker. Pages are all-or-nothing: one bad page fails
 * the whole call.
 */
#include <gtest/gtest.h>

#include <string>

#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"
#include "declarative/PagesOperation.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

// HTML pages whose records are img.page elements, with a script fallback after "var pages =".
JSONValue htmlPages(bool withFallback) {
    auto definition = baseDefinition();
    setJSON(definition, "pages", R"({"endpoint": {"url": "https://example.com/pages/{chapterID}"}, "format": "html",
        "records": "img.page", "page": {"imageURL": {"attribute": "src"}}})");
    // The fallback's records path "$" with an empty imageURL path makes each element of the
    // embedded JSON array the image URL text itself.
    if (withFallback)
        setJSON(definition, "pages.scriptFallback",
                R"({"marker": "var pages =", "records": "$", "imageURL": {"path": ""}})");
    return definition;
}

const char* const finalURL = "https://cdn.example.com/read/ch1";

// Flattens pages to their URL texts in order, so a whole result can be checked with one vector
// comparison.
std::vector<std::string> imageURLs(const std::vector<SourcePage>& pages) {
    std::vector<std::string> urls;
    for (const auto& page : pages) urls.push_back(page.imageURL.text());
    return urls;
}

}  // namespace

// The body also holds the fallback marker, but because two img.page records match, its "/x.jpg" is
// never used. Indexes follow document order from 0, and every page carries the final URL as its
// referer context.
TEST(PagesOperation, RecordsGivePagesResolvedAgainstTheFinalURL) {
    SourceUnderTest source(htmlPages(true));
    source.network->answer("https://example.com/pages/c1",
                           R"(<img class="page" src="/p/1.jpg"><img class="page" src="2.jpg"><p>var pages = ["/x.jpg"]</p>)",
                           finalURL);
    auto pages = source->pages("c1");
    EXPECT_EQ(imageURLs(pages),
              (std::vector<std::string>{"https://cdn.example.com/p/1.jpg", "https://cdn.example.com/read/2.jpg"}));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].index, 0);
    EXPECT_EQ(pages[1].index, 1);
    for (const auto& page : pages)
        EXPECT_EQ(page.context, (std::map<std::string, std::string>{{"referer", finalURL}}));
}

// The blanks case shows whitespace, newlines and tabs may sit between the marker and the array. A
// missing marker, a non-array value or an unclosed array give no pages and no error. The at-limit
// string has 1048576 - 4 characters, so with two quotes and two brackets the array text is exactly
// 1048576 bytes and is accepted. The over-limit text is 1048580 bytes and gives no pages.
TEST(PagesOperation, ScriptFallback) {
    struct Case {
        std::string name, body;
        std::vector<std::string> expected;
    } cases[] = {
        {"array after blanks",
         "<script>var pages = \n\t [\"/p/1.jpg\",\"https://cdn.example.com/2.jpg\"];</script>",
         {"https://cdn.example.com/p/1.jpg", "https://cdn.example.com/2.jpg"}},
        {"no marker", R"(<script>var other = ["/p/1.jpg"];</script>)", {}},
        {"no bracket", R"(<script>var pages = "/p/1.jpg";</script>)", {}},
        {"unclosed", R"(<script>var pages = ["/p/1.jpg";</script>)", {}},
        {"over the limit", "<script>var pages = [\"" + std::string(1048576, 'a') + "\"];</script>", {}},
        {"at the limit", "<script>var pages = [\"" + std::string(1048576 - 4, 'a') + "\"];</script>",
         {"https://cdn.example.com/read/" + std::string(1048576 - 4, 'a')}},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(htmlPages(true));
        source.network->answer("https://example.com/pages/c1", c.body, finalURL);
        std::vector<SourcePage> pages;
        // errorOf yields an empty string here, so each fallback miss above must end quietly rather
        // than fail the call.
        EXPECT_EQ(errorOf([&] { pages = source->pages("c1"); }), "") << c.name;
        EXPECT_EQ(imageURLs(pages), c.expected) << c.name;
        for (const auto& page : pages)
            EXPECT_EQ(page.context, (std::map<std::string, std::string>{{"referer", finalURL}})) << c.name;
    }

    // Without a fallback, no records give no pages.
    SourceUnderTest plain(htmlPages(false));
    // No final URL is given and the definition has no fallback, so the embedded array is ignored.
    plain.network->answer("https://example.com/pages/c1", R"(<script>var pages = ["/p/1.jpg"];</script>)");
    EXPECT_TRUE(plain->pages("c1").empty());

    // Objects and records paths inside the embedded JSON.
    auto definition = htmlPages(true);
    // The marker is followed directly by an object; the records path "images" picks the array
    // inside it and the path "src" picks each URL.
    setJSON(definition, "pages.scriptFallback",
            R"({"marker": "__DATA__", "records": "images", "imageURL": {"path": "src"}})");
    SourceUnderTest nested(definition);
    nested.network->answer("https://example.com/pages/c1",
                           R"(<script>__DATA__{"images": [{"src": "a.png"}, {"src": "b.png"}]}</script>)", finalURL);
    EXPECT_EQ(imageURLs(nested->pages("c1")),
              (std::vector<std::string>{"https://cdn.example.com/read/a.png", "https://cdn.example.com/read/b.png"}));
    // Once the marker is found, a records path missing from the JSON is a parse failure, unlike an
    // absent marker, which gives an empty list.
    nested.network->answer("https://example.com/pages/c1", R"(<script>__DATA__{"other": []}</script>)");
    EXPECT_EQ(errorOf([&] { nested->pages("c1"); }), parseFailed("JSON collection path not found: images"));
}

// Each case has exactly one bad page, and the call fails instead of returning the good ones. An
// empty src is a missing required field, and an unparseable URL is rejected. Pages from the
// fallback are checked the same way.
TEST(PagesOperation, PagesAreAllOrNothing) {
    struct Case {
        std::string body, expected;
    } cases[] = {
        {R"(<img class="page" src="/1.jpg"><img class="page" src="">)", parseFailed("Required field is missing")},
        {R"(<img class="page" src="/1.jpg"><img class="page" src="https://[x">)", parseFailed("Invalid page URL")},
        // A document with records never falls back, even when a record fails.
        {R"(<img class="page" src=""><script>var pages = ["/p/1.jpg"];</script>)",
         parseFailed("Required field is missing")},
        {"<script>var pages = [\"\"];</script>", parseFailed("Required field is missing")},
        {"<script>var pages = [\"https://[x\"];</script>", parseFailed("Invalid page URL")},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(htmlPages(true));
        source.network->answer("https://example.com/pages/c1", c.body);
        EXPECT_EQ(errorOf([&] { source->pages("c1"); }), c.expected) << c.body;
    }
}

TEST(PagesOperation, HTMLFieldAndRecordsPathPlaceholders) {
    auto definition = baseDefinition();
    setJSON(definition, "pages", R"({"endpoint": {"url": "https://example.com/pages/{chapterID}"}, "format": "json",
        "htmlField": "html", "records": "#{chapterID} img", "page": {"imageURL": {"attribute": "abs:data-src"}}})");
    SourceUnderTest source(definition);
    source.network->answer("https://example.com/pages/c1",
                           R"({"html": "<div id=\"c1\"><img data-src=\"/a.jpg\"></div><img data-src=\"/b.jpg\">"})");
    EXPECT_EQ(imageURLs(source->pages("c1")), std::vector<std::string>{"https://example.com/a.jpg"});
    // The space in "c 1" is percent-encoded in the endpoint URL, yet the same value is refused as
    // a records path placeholder.
    source.network->answer("https://example.com/pages/c%201", R"({"html": ""})");
    EXPECT_EQ(errorOf([&] { source->pages("c 1"); }), parseFailed("Invalid records path value: chapterID"));
}

// prepareImageRequest only builds a descriptor and sends nothing. A referer in the page context is
// used as is, even when empty. Otherwise the Referer is the homepage origin, with path, query and
// fragment dropped and a non-default port kept. A plain http homepage or an example.org homepage
// adds no Referer.
TEST(PagesOperation, ImageRequests) {
    struct Case {
        std::string homepage;
        std::map<std::string, std::string> context;
        std::optional<std::string> referer;
    } cases[] = {
        {"https://example.com/home?x=1#top", {{"referer", ""}}, ""},
        {"https://example.com/home?x=1#top", {{"referer", "https://example.com/read/1"}}, "https://example.com/read/1"},
        {"https://example.com/home?x=1#top", {}, "https://example.com/"},
        {"https://www.example.com:8443/a", {{"other", "x"}}, "https://www.example.com:8443/"},
        {"http://example.com/", {}, std::nullopt},
        {"https://example.org/", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(baseDefinition(), testManifest(c.homepage));
        // The provider's fixed context pairs values with a session ID; the 5000-character value
        // must not leak into the request, while session-7 must.
        source.provider->fixed = {{{"ignored", std::string(5000, 'x')}}, "session-7"};
        SourcePage page{3, *URL::parse("https://cdn.example.com/1.jpg"), c.context};
        auto request = source->prepareImageRequest(page, PageContext{"en.example", "m", "c", 3});
        auto expected = RequestDescriptor::withDefaults(page.imageURL, RequestKind::image);
        if (c.referer) expected.headers.emplace("Referer", *c.referer);
        expected.sessionID = "session-7";
        EXPECT_EQ(request, expected) << c.homepage;
        EXPECT_EQ(request.method, HTTPMethod::get);
        EXPECT_EQ(request.timeout, 30);
        EXPECT_EQ(request.redirectPolicy, RedirectPolicy::sameAllowedDomain);
        EXPECT_EQ(request.retryPolicy.maximumAttempts, 1);
        EXPECT_EQ(request.retryPolicy.retryableStatusCodes, (std::set<std::int64_t>{429, 500, 502, 503, 504}));
        EXPECT_EQ(request.kind, RequestKind::image);
        EXPECT_TRUE(source.network->requests.empty());
    }
    // An error raised by the provider becomes the call's error, with the text "unauthorized".
    SourceUnderTest failing(baseDefinition());
    failing.provider->error = SourceError::unauthorized();
    EXPECT_EQ(errorOf([&] {
                  failing->prepareImageRequest(SourcePage{0, *URL::parse("https://example.com/1.jpg"), {}}, {});
              }),
              "unauthorized");
    // A provider with no fixed context gives a request with no session ID.
    SourceUnderTest empty(baseDefinition());
    EXPECT_FALSE(
        empty->prepareImageRequest(SourcePage{0, *URL::parse("https://example.com/1.jpg"), {}}, {}).sessionID);
}
