/*
 * Tests the converter by loading one fixture Kotlin source, DemoConvert.kt, and either converting
 * it unchanged or converting copies in which one snippet has been replaced as text. A successful
 * conversion is checked field by field on the draft's definition: endpoints, headers, selectors,
 * extraction rules and schema version. A failed conversion is compared by the description of the
 * thrown Error. The helpers below turn a failure into a string, so expectFailures can check a
 * whole table of Variant edits in one loop. Every edit depends on replacing finding its snippet
 * verbatim, so any change to the fixture's text makes those lookups fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mihon-migration/MihonConversionError.h"
#include "mihon-migration/MihonParsedHTTPSourceConverter.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

// Path, under the fixture root, of the single-file source that most tests convert. Every snippet
// passed to replacing must match this file's text exactly.
const std::string convertPath = "keiyoushi-mini/src/en/democonvert/src/example/democonvert/DemoConvert.kt";
// Directory of a two-file fixture that is read by file name; RefusesSourcesThatAreNoCandidates
// expects the converter to refuse it as a whole.
const std::string typicalDirectory = "keiyoushi-mini/src/en/demotypical/src/example/demotypical/";

// Reads the fixture again on every call, so each test and each variant starts from the unmodified
// text.
std::string demoConvert() { return testing::readFile(testing::fixturePath(convertPath)); }

/// `text` with the first `from` replaced by `to`; the test fails when `from` is absent.
std::string replacing(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence changes, so a snippet that appears more than once in the fixture
    // is edited only where it first appears.
    auto position = text.find(from);
    // This expectation is non-fatal: it prints the snippet that was not found, and the text comes
    // back unchanged. The caller's own check then runs on the original source.
    EXPECT_NE(position, std::string::npos) << from;
    if (position != std::string::npos) text.replace(position, from.size(), to);
    return text;
}

/// The description of the conversion's error, or "<no error>".
std::string failureOf(const std::vector<MihonSourceInput>& inputs) {
    try {
        // The resulting draft is discarded; only whether convert throws matters here.
        MihonParsedHTTPSourceConverter().convert(inputs);
    } catch (const Error& error) {
        // The base Error type is caught, and the expected strings show that both converter errors
        // (unsupported templates) and analyzer errors (noInput, unterminatedString) arrive here as
        // descriptions.
        return error.description();
    }
    // Tests that expect success compare against this sentinel. A conversion that should pass then
    // reports its real error text in the mismatch instead of ending the test with an uncaught
    // exception.
    return "<no error>";
}

// Wraps one source as a single input under the fixed file name Demo.kt. The file name is unrelated
// to the class name declared inside.
std::string conversionFailure(const std::string& source) { return failureOf({MihonSourceInput{"Demo.kt", source}}); }

MihonConversionDraft converted(const std::string& source) {
    // Unlike conversionFailure, this lets any error escape, so an unexpected throw fails the
    // calling test.
    return MihonParsedHTTPSourceConverter().convert({MihonSourceInput{"Demo.kt", source}});
}

std::string unsupported(const std::string& message) {
    // Builds the expected description with MihonConversionError's own factory instead of a
    // hard-coded string, so the tests do not depend on how that message is formatted.
    return MihonConversionError::unsupportedTemplate(message).description();
}

// One edit of the fixture: replace the first `from` with `to`, then expect `failure` as the error
// description.
struct Variant {
    std::string from;
    std::string to;
    std::string failure;
};

// Each variant edits a fresh copy of the original, so edits never accumulate. The `to` text is
// attached to a mismatch to show which variant failed.
void expectFailures(const std::vector<Variant>& variants) {
    const std::string original = demoConvert();
    for (const auto& variant : variants) {
        EXPECT_EQ(conversionFailure(replacing(original, variant.from, variant.to)), variant.failure) << variant.to;
    }
}

TEST(MihonParsedHTTPSourceConverterTests, ConvertsTheDemoSource) {
    const auto draft = converted(demoConvert());
    // contentMetadataReview is the only reason the draft is expected to carry for this fixture;
    // any additional reason fails the comparison.
    EXPECT_EQ(draft.reviewReasons, std::vector<MihonManualReason>{MihonManualReason::contentMetadataReview});
    ASSERT_TRUE(draft.manifestDraft.baseURL);
    EXPECT_EQ(draft.manifestDraft.baseURL->text(), "https://demo.example.org");

    const auto& definition = draft.definition;
    // The Referer from the fixture's headersBuilder, with $baseUrl expanded to the literal base
    // URL; it is expected on the search endpoint.
    const std::map<std::string, std::string> headers = {{"Referer", "https://demo.example.org/"}};
    EXPECT_EQ(definition.search.endpoint.url, "https://demo.example.org/search");
    EXPECT_EQ(definition.search.endpoint.query,
              (std::map<std::string, std::string>{{"page", "{page}"}, {"q", "{query}"}}));
    EXPECT_EQ(definition.search.endpoint.headers, headers);
    EXPECT_EQ(definition.search.endpoint.timeout, 30.0);
    EXPECT_EQ(definition.search.records, "div.manga-card");
    // Designated initializers leave the other ExtractionRule members at their defaults, so
    // equality also checks that no attribute or constant was set.
    EXPECT_EQ(definition.search.manga.title, (ExtractionRule{.path = "a.title"}));
    EXPECT_EQ(definition.search.manga.coverURL, (ExtractionRule{.path = "img", .attribute = "src"}));
    EXPECT_EQ(definition.manga.manga.authors, (ExtractionRule{.path = "span.author"}));
    EXPECT_EQ(definition.manga.manga.description, (ExtractionRule{.path = "div.summary"}));
    EXPECT_EQ(definition.manga.manga.tags, (ExtractionRule{.path = "span.genre a"}));
    EXPECT_EQ(definition.manga.manga.title, (ExtractionRule{.path = "h1.title"}));
    EXPECT_FALSE(definition.manga.manga.status);
    EXPECT_FALSE(definition.manga.preserveInputID);
    EXPECT_EQ(definition.chapters.records, "ul.chapters li");
    EXPECT_EQ(definition.chapters.chapter.title, (ExtractionRule{.path = "a"}));
    // A rule with only a constant and no path: the chapter language is expected as the fixed value
    // en, not as something read by a selector.
    EXPECT_EQ(definition.chapters.chapter.language, (ExtractionRule{.constant = "en"}));
    EXPECT_EQ(definition.pages.records, "div.reader img");
    // An attribute without a path: src is read from each record that pages.records selects, not
    // from a descendant.
    EXPECT_EQ(definition.pages.page.imageURL, (ExtractionRule{.attribute = "src"}));
    // The fixture declares supportsLatest = false (the snippet replaced in
    // CutsFunctionsAtTheClassBodysTopLevel), and both optional sections, latest and filters, are
    // expected to be unset.
    EXPECT_FALSE(definition.latest);
    EXPECT_FALSE(definition.filters);
}

// The engine puts placeholder values into URL templates percent-encoded, "/" too,
// so `https://demo.example.org{id}` would miss the page of the id "/manga/x". Such
// endpoints take the whole URL from the value, and their ids are read absolute.
TEST(MihonParsedHTTPSourceConverterTests, TakesPathIdentifierURLsFromTheirValues) {
    const auto definition = converted(demoConvert()).definition;
    // With url values and a suffix in use, schema 6 is expected. The variants below give 3 when
    // the suffix is removed and 1 when no endpoint takes its URL from a value.
    EXPECT_EQ(definition.schemaVersion, 6);
    // An empty url together with urlValue means the whole address comes from the input named by
    // urlValue.
    EXPECT_EQ(definition.manga.endpoint.url, "");
    EXPECT_EQ(definition.manga.endpoint.urlValue, "id");
    EXPECT_FALSE(definition.manga.endpoint.urlValueSuffix);
    EXPECT_EQ(definition.chapters.endpoint.urlValue, "mangaID");
    // The literal text /chapters after ${manga.url} in the fixture is kept as the suffix chapters,
    // without its slash.
    EXPECT_EQ(definition.chapters.endpoint.urlValueSuffix, "chapters");
    EXPECT_EQ(definition.pages.endpoint.urlValue, "chapterID");
    // The search URL contains no identifier, so it stays an ordinary template without urlValue.
    EXPECT_EQ(definition.search.endpoint.urlValue, std::nullopt);
    // abs:href means these ids are read as absolute URLs, which the endpoints above then use whole
    // as their address.
    EXPECT_EQ(definition.search.manga.id, (ExtractionRule{.path = "a.title", .attribute = "abs:href"}));
    EXPECT_EQ(definition.manga.manga.id, (ExtractionRule{.path = "a.permalink", .attribute = "abs:href"}));
    EXPECT_EQ(definition.chapters.chapter.id, (ExtractionRule{.path = "a", .attribute = "abs:href"}));

    // Without a suffix, schema 3 has every field used.
    const auto bare = converted(replacing(demoConvert(), "${manga.url}/chapters", "${manga.url}")).definition;
    EXPECT_EQ(bare.schemaVersion, 3);
    EXPECT_FALSE(bare.chapters.endpoint.urlValueSuffix);

    // Identifiers placed elsewhere in a URL stay placeholders, and the plain form stays version 1.
    std::string slugs = demoConvert();
    // Each request now puts its id after a literal path segment or in the query, so no endpoint
    // takes its URL from a value.
    slugs = replacing(slugs, "GET(\"$baseUrl${manga.url}\", headers)", "GET(\"$baseUrl/manga/${manga.url}\", headers)");
    slugs = replacing(slugs, "GET(\"$baseUrl${manga.url}/chapters\", headers)",
                      "GET(\"$baseUrl/chapters/$mangaID\", headers)");
    slugs = replacing(slugs, "GET(\"$baseUrl${chapter.url}\", headers)", "GET(\"$baseUrl/read?c=$chapterID\", headers)");
    const auto plain = converted(slugs).definition;
    EXPECT_EQ(plain.schemaVersion, 1);
    EXPECT_EQ(plain.manga.endpoint.url, "https://demo.example.org/manga/{id}");
    EXPECT_EQ(plain.chapters.endpoint.url, "https://demo.example.org/chapters/{mangaID}");
    // The ?c= part moves out of the URL into the query map, and the placeholder keeps the Kotlin
    // variable's name, chapterID.
    EXPECT_EQ(plain.pages.endpoint.url, "https://demo.example.org/read");
    EXPECT_EQ(plain.pages.endpoint.query, (std::map<std::string, std::string>{{"c", "{chapterID}"}}));
    // Without url values, ids are read as plain href instead of abs:href.
    EXPECT_EQ(plain.search.manga.id, (ExtractionRule{.path = "a.title", .attribute = "href"}));
    EXPECT_EQ(plain.chapters.chapter.id, (ExtractionRule{.path = "a", .attribute = "href"}));
}

TEST(MihonParsedHTTPSourceConverterTests, RefusesSourcesThatAreNoCandidates) {
    const auto typical = std::vector<MihonSourceInput>{
        {"DemoTypical.kt", testing::readFile(testing::fixturePath(typicalDirectory + "DemoTypical.kt"))},
        {"DemoTypicalDto.kt", testing::readFile(testing::fixturePath(typicalDirectory + "DemoTypicalDto.kt"))}};
    // The two-file fixture is refused with the classification name, not with an
    // unsupported-template message.
    EXPECT_EQ(failureOf(typical),
              "notDeclarativeCandidate");

    const std::string original = demoConvert();
    // Assisted (a required operation is missing), and a candidate without a language.
    EXPECT_EQ(conversionFailure(replacing(original, "fun pageListParse(", "fun pageListRead(")),
              "notDeclarativeCandidate");
    // Deleting the lang declaration alone is enough for the source to be refused.
    EXPECT_EQ(conversionFailure(replacing(original, "override val lang = \"en\"", "")), "notDeclarativeCandidate");

    // The opening brace must lie within 300 tokens of the keyword: here the class
    // header is padded with line breaks so that it stands 299, then 300 tokens on
    // (the analyzer, which looks 300 tokens past the name, still finds the class).
    const std::string header = "class DemoConvert : ParsedHttpSource() {";
    const std::string head = "class DemoConvert : ParsedHttpSource()";
    // Only one extra line break separates the header that passes from the one that fails, which
    // pins the limit to the exact token.
    EXPECT_EQ(conversionFailure(replacing(original, header, head + std::string(293, '\n') + "{")), "<no error>");
    EXPECT_EQ(conversionFailure(replacing(original, header, head + std::string(294, '\n') + "{")),
              "notDeclarativeCandidate");

    // An object is found like a class.
    EXPECT_EQ(conversionFailure(replacing(original, "class DemoConvert", "object DemoConvert")), "<no error>");
    // The analyzer's errors pass through.
    EXPECT_EQ(failureOf({}), "noInput");
    // An unterminated string literal stops the conversion in the lexer, and the description
    // carries the line of the literal.
    EXPECT_EQ(conversionFailure("val x = \"open\n"), "unterminatedString(line: 1)");
}

TEST(MihonParsedHTTPSourceConverterTests, NamesTheFirstUnsupportedConstruct) {
    // Each variant breaks one construct, and the expected message names that construct. Wrapping
    // the url in setUrlWithoutDomain hides the `url =` assignment. Renaming the helper loses
    // mangaFromElement. A second, overloaded selector function is refused. POST replaces GET. A
    // concatenated URL is not one literal. ${query.trim()} is dynamic. A repeated q key is
    // unsupported. A CacheControl argument, or a `+ slug` join, needs review. absUrl is not an
    // attribute read.
    expectFailures({
        {"url = element.select(\"a.title\").attr(\"href\")", "setUrlWithoutDomain(element.select(\"a.title\").attr(\"href\"))",
         unsupported("missing static mapping for url")},
        {"private fun mangaFromElement(element: Element)", "private fun mangaFromCard(element: Element)",
         unsupported("missing mangaFromElement")},
        {"override fun searchMangaSelector() = \"div.manga-card\"",
         "override fun searchMangaSelector() = \"div.manga-card\"\n    fun searchMangaSelector(x: Int) = \"div.x\"",
         unsupported("overloaded function searchMangaSelector")},
        {"GET(\"$baseUrl/search?q=$query&page=$page\", headers)", "POST(\"$baseUrl/search?q=$query&page=$page\", headers)",
         unsupported("searchMangaRequest must use one literal GET URL")},
        {"GET(\"$baseUrl/search?q=$query&page=$page\", headers)", "GET(baseUrl + \"/search\", headers)",
         unsupported("searchMangaRequest has an invalid URL")},
        {"q=$query&", "q=${query.trim()}&", unsupported("searchMangaRequest contains dynamic URL logic")},
        {"q=$query&page=$page", "q=$query&q=$page", unsupported("searchMangaRequest has unsupported query items")},
        {"&page=$page\", headers)", "&page=$page\", headers, CacheControl.FORCE_NETWORK)",
         unsupported("searchMangaRequest has request arguments that require manual review")},
        {"GET(\"$baseUrl${manga.url}\", headers)", "GET(\"$baseUrl/manga/\" + slug, headers)",
         unsupported("mangaDetailsRequest has request arguments that require manual review")},
        {"img.attr(\"src\")", "img.absUrl(\"src\")",
         unsupported("pageListParse must map one CSS selection to one image attribute")},
    });
}

// Joining the literal to anything (a "+ slug", with or without further arguments)
// would drop part of the URL, so it needs a person just as an extra argument does.
TEST(MihonParsedHTTPSourceConverterTests, RefusesAnythingJoinedToTheLiteral) {
    const std::string call = "GET(\"$baseUrl${manga.url}\", headers)";
    // The same message covers every variant here: an added argument, a different headers value, a
    // joined string and a method call on the literal are all treated alike.
    const std::string review = unsupported("mangaDetailsRequest has request arguments that require manual review");
    expectFailures({
        {call, "GET(\"$baseUrl/manga/\" + slug)", review},
        {call, "GET(\"$baseUrl/manga/\" + slug + \"/\", headers)", review},
        {call, "GET(\"$baseUrl${manga.url}\".toHttpUrl(), headers)", review},
        {call, "GET(\"$baseUrl${manga.url}\", headers, cache)", review},
        {call, "GET(\"$baseUrl${manga.url}\", headersOf())", review},
    });
    // Line breaks around the arguments are fine.
    EXPECT_EQ(conversionFailure(replacing(demoConvert(), call, "GET(\n        \"$baseUrl${manga.url}\"\n        ,\n headers\n)")),
              "<no error>");
    // Without further arguments the endpoint carries no headers.
    const auto draft = converted(replacing(demoConvert(), call, "GET(\"$baseUrl${manga.url}\")"));
    // Dropping the headers argument from this one call leaves its endpoint without headers, while
    // pages still has them, so headers are decided per request call.
    EXPECT_TRUE(draft.definition.manga.endpoint.headers.empty());
    EXPECT_FALSE(draft.definition.pages.endpoint.headers.empty());
}

TEST(MihonParsedHTTPSourceConverterTests, ReadsSelectorAssignmentsOnOneLine) {
    const std::string original = demoConvert();
    // selectFirst with text: a path without attribute; a select after a selectFirst wins.
    auto draft = converted(replacing(original, "title = element.select(\"a.title\").text()",
                                     "title = element.selectFirst(\"h2\")!!.select(\"a.title\").text()"));
    // When selectFirst is followed by select, the expected path is select's a.title, and h2 is
    // dropped.
    EXPECT_EQ(draft.definition.search.manga.title, (ExtractionRule{.path = "a.title"}));
    draft = converted(replacing(original, "title = element.select(\"a.title\").text()",
                                "title = element.selectFirst(\"h2.name\")!!.text()"));
    EXPECT_EQ(draft.definition.search.manga.title, (ExtractionRule{.path = "h2.name"}));
    // The second name of a field counts; optional fields come in when assigned.
    draft = converted(replacing(original, "author = document.select(\"span.author\").text()",
                                "authors = document.select(\"span.author\").text()\n        "
                                "artist = document.select(\"span.artist\").text()\n        "
                                "status = document.select(\"span.status\").text()"));
    // The plural authors fills the same rule that author fills in the fixture. The added artist
    // and status assignments make those optional rules appear.
    EXPECT_EQ(draft.definition.manga.manga.authors, (ExtractionRule{.path = "span.author"}));
    EXPECT_EQ(draft.definition.manga.manga.artists, (ExtractionRule{.path = "span.artist"}));
    EXPECT_EQ(draft.definition.manga.manga.status, (ExtractionRule{.path = "span.status"}));
    draft = converted(replacing(original, "name = element.select(\"a\").text()",
                                "chapter_number = element.select(\"span.no\").text()\n        "
                                "scanlator = element.select(\"span.group\").attr(\"title\")"));
    // Conversion still succeeds without a chapter name assignment; the title rule is simply left
    // unset.
    EXPECT_FALSE(draft.definition.chapters.chapter.title);
    EXPECT_EQ(draft.definition.chapters.chapter.chapterNumber, (ExtractionRule{.path = "span.no"}));
    // attr on a select gives a rule with both a path and an attribute.
    EXPECT_EQ(draft.definition.chapters.chapter.scanlator, (ExtractionRule{.path = "span.group", .attribute = "title"}));

    expectFailures({
        // An assignment continued on the next line is not read.
        {"url = element.select(\"a\").attr(\"href\")", "url =\n            element.select(\"a\").attr(\"href\")",
         unsupported("missing static mapping for url")},
        // A required field without any assignment, in table order: url before title.
        {"        url = document.select(\"a.permalink\").attr(\"href\")\n        title = document.select(\"h1.title\").text()\n",
         "", unsupported("missing static mapping for url")},
        {"title = document.select(\"h1.title\").text()", "title = document.title()",
         unsupported("missing static mapping for title")},
        // A computed selector, and a selector function without a literal.
        {"url = element.select(\"a.title\")", "url = element.select(linkSelector)", unsupported("missing static mapping for url")},
        {"override fun chapterListSelector() = \"ul.chapters li\"", "override fun chapterListSelector() = listSelector",
         unsupported("chapterListSelector must return a literal CSS selector")},
        // The image attribute must be read after the selection.
        {"document.select(\"div.reader img\").mapIndexed { i, img -> Page(i, imageUrl = img.attr(\"src\")) }",
         "img.attr(\"src\").let { document.select(\"div.reader img\") }",
         unsupported("pageListParse must map one CSS selection to one image attribute")},
        {"document.select(\"div.reader img\")", "document.selectFirst(\"div.reader img\")",
         unsupported("pageListParse must map one CSS selection to one image attribute")},
    });
}

TEST(MihonParsedHTTPSourceConverterTests, ReadsOnlyLiteralSafeHeaders) {
    // The fixture's headersBuilder line. Each case replaces it whole, so its Referer is gone
    // unless the case supplies one.
    const std::string builder = "override fun headersBuilder() = super.headersBuilder().add(\"Referer\", \"$baseUrl/\")";
    // 4091 characters after text/ make a 4096-character value, which is expected to pass. The next
    // case adds one more character, giving 4097, which is refused.
    const std::string maximum(4096 - 5, 'a');  // after "text/"
    // Each call edits a fresh copy of the fixture.
    const auto withBuilder = [&](const std::string& text) { return replacing(demoConvert(), builder, text); };

    // The accepted header replaces the Referer entirely: the expected map holds only Accept.
    EXPECT_EQ(converted(withBuilder("override fun headersBuilder() = super.headersBuilder()\n"
                                    "        .add(\"Accept\", \"text/" + maximum + "\")"))
                  .definition.search.endpoint.headers,
              (std::map<std::string, std::string>{{"Accept", "text/" + maximum}}));
    EXPECT_EQ(conversionFailure(withBuilder(
                  "override fun headersBuilder() = super.headersBuilder().add(\"Accept\", \"text/a" + maximum + "\")")),
              unsupported("unsafe or dynamic header Accept"));
    // headersOf reads like headersBuilder; names repeat across both.
    EXPECT_EQ(converted(withBuilder("private val pageHeaders = headersOf(\"Referer\", \"$baseUrl/\",\n"
                                    "        \"Accept-Language\", \"en\")"))
                  .definition.pages.endpoint.headers,
              (std::map<std::string, std::string>{{"Accept-Language", "en"}, {"Referer", "https://demo.example.org/"}}));
    // An empty headersOf gives pages an empty header map rather than falling back to anything.
    EXPECT_EQ(converted(withBuilder("private val noHeaders = headersOf()")).definition.pages.endpoint.headers,
              (std::map<std::string, std::string>{}));

    // Refused: a User-Agent header even with a literal value; Accept set again as accept, reported
    // under the second spelling; a value interpolating $lang; a value with an escaped line break;
    // a non-literal value; an if inside apply; a plain-http Referer; headersOf with an odd
    // argument count or a variable value; and a headersOf name that repeats the builder's Referer
    // in lower case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"override fun headersBuilder() = super.headersBuilder().add(\"User-Agent\", \"Demo\")",
         unsupported("unsafe or dynamic header User-Agent")},
        {"override fun headersBuilder() = super.headersBuilder().add(\"Accept\", \"a\").set(\"accept\", \"b\")",
         unsupported("unsafe or dynamic header accept")},
        {"override fun headersBuilder() = super.headersBuilder().add(\"Accept\", \"$lang\")",
         unsupported("unsafe or dynamic header Accept")},
        {"override fun headersBuilder() = super.headersBuilder().add(\"Accept\", \"a\\nb\")",
         unsupported("unsafe or dynamic header Accept")},
        {"override fun headersBuilder() = super.headersBuilder().add(\"Referer\", agent)",
         unsupported("headersBuilder contains dynamic headers")},
        {"override fun headersBuilder() = super.headersBuilder().apply { if (x) add(\"Accept\", \"a\") }",
         unsupported("headersBuilder contains control flow")},
        {"override fun headersBuilder() = super.headersBuilder().add(\"Referer\", \"http://demo.example.org/\")",
         unsupported("Referer must be HTTPS")},
        {"private val h = headersOf(\"Referer\")", unsupported("headersOf contains dynamic headers")},
        {"private val h = headersOf(\"Referer\", referer)", unsupported("headersOf contains dynamic headers")},
        {builder + "\n    private val h = headersOf(\"referer\", \"$baseUrl/\")",
         unsupported("unsafe or dynamic header referer")},
    };
    // The case text is attached to a mismatch to show which case failed.
    for (const auto& [text, failure] : cases) EXPECT_EQ(conversionFailure(withBuilder(text)), failure) << text;

    // headersOf with no closing parenthesis after it in the class body.
    const std::string last = "Page(i, imageUrl = img.attr(\"src\")) }\n";
    // The bare headersOf is added after the last line of pageListParse, so no parenthesis follows
    // it before the class body ends.
    EXPECT_EQ(conversionFailure(replacing(demoConvert(), last, last + "    private val h = headersOf\n")),
              unsupported("headersOf is incomplete"));
}

TEST(MihonParsedHTTPSourceConverterTests, ReadsQueryItemsStrictly) {
    const std::string query = "q=$query&page=$page";
    const std::string invalid = unsupported("searchMangaRequest has unsupported query items");
    // Refused query forms: a key without =, an empty key, a lone &, a percent escape that is not
    // hex, %FF (not valid UTF-8 on its own), and a key whose escapes decode to {q}.
    expectFailures({
        {query, "q=$query&page", invalid},
        {query, "=$query&page=$page", invalid},
        {query, "&", invalid},
        {query, "q=%zz&page=$page", invalid},
        {query, "q=%FF&page=$page", invalid},
        {query, "%7Bq%7D=$query", invalid},
    });
    // Returns the search endpoint after swapping the path and query part of the fixture's search
    // URL.
    const auto withQuery = [&](const std::string& text) {
        return converted(replacing(demoConvert(), "/search?" + query, text)).definition.search.endpoint;
    };
    // A trailing ? with nothing after it gives an empty query map, and a URL without ? keeps the
    // path unchanged.
    EXPECT_TRUE(withQuery("/search?").query.empty());
    EXPECT_EQ(withQuery("/search").url, "https://demo.example.org/search");
    // An empty value is stored as an empty string, and %20 is stored decoded as a space.
    EXPECT_EQ(withQuery("/search?q=$query&sort=&t=a%20b").query,
              (std::map<std::string, std::string>{{"q", "{query}"}, {"sort", ""}, {"t", "a b"}}));
    // The braced ${page} in the path becomes the {page} placeholder, and the query part is cut off
    // the url.
    EXPECT_EQ(withQuery("/search/${page}?q=${query}").url, "https://demo.example.org/search/{page}");
}

TEST(MihonParsedHTTPSourceConverterTests, CutsFunctionsAtTheClassBodysTopLevel) {
    // A function of the same name inside a nested object does not count as an overload.
    const auto draft = converted(replacing(demoConvert(), "override val supportsLatest = false",
                                           "override val supportsLatest = false\n\n"
                                           "    companion object {\n"
                                           "        fun searchMangaSelector() = \"div.nested\"\n"
                                           "    }"));
    // The nested searchMangaSelector neither counts as an overload nor supplies the records
    // selector; the top-level literal still wins.
    EXPECT_EQ(draft.definition.search.records, "div.manga-card");
}

}  // namespace
}  // namespace karvel
