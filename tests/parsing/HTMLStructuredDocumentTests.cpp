/*
 * Exercises the StructuredDocument that AppOwnedDocumentParser builds from HTML. record and
 * records pick elements by selector, value and values apply an ExtractionRule within a record, and
 * containsPath reports whether a selector matches. Most tests use the fixed page below. parseHTML
 * takes an optional base URL, which abs: attributes resolve against. Selector and attribute-name
 * errors from the HTML layer reach callers as HTMLDocumentError, while a page too deep to parse
 * becomes a SourceError. MarkupPlainText is checked separately for how it flattens markup to text.
 */
#include <gtest/gtest.h>

#include <string>

#include "contract/SourceError.h"
#include "parsing/AppOwnedDocumentParser.h"
#include "parsing/MarkupPlainText.h"
#include "html/HTMLDocumentError.h"

namespace karvel {
namespace {

StructuredDocument parseHTML(std::string_view body, std::optional<URL> base = std::nullopt) {
    return AppOwnedDocumentParser(DocumentParserLimits{}).parse(body, DocumentFormat::html, base);
}

// The monostate value that a rule yields when its path matches nothing.
const StructuredValue null = std::monostate{};
StructuredValue text(std::string value) { return value; }

// Fixture details: the script holds markup inside a string, the middle li.c is empty, and the two
// images differ in whether data-src is empty.
const char* page = R"(<html><head><title>Shelf</title>
<script id="data">var a = 1;
var b = "<p>x</p>";</script></head>
<body><h1> The   Title </h1>
<ul><li class="c"><a href="/c/1">One</a></li><li class="c"></li><li class="c"><a href="c/3">Three</a></li></ul>
<img class="cover" data-src="" src="/img/cover.png">
<img class="lazy" data-src="/img/lazy.png" src="/img/blank.png">
<p class="empty"></p>
</body></html>)";

TEST(HTMLStructuredDocumentTests, RecordFallsBackToTheWholePage) {
    const auto document = parseHTML(page);
    // A selector with no match falls back to the whole page. Its text is the title and body text
    // with whitespace collapsed and the script content left out.
    EXPECT_EQ(document.record("div.missing").value({}), text("Shelf The Title One Three"));
    EXPECT_EQ(document.record().value({}), text("Shelf The Title One Three"));
    // record returns the first match, so "li" reads the first list item.
    EXPECT_EQ(document.record("li").value({}), text("One"));
    EXPECT_EQ(document.records("li.c").size(), 3u);
    EXPECT_TRUE(document.records("div.missing").empty());
    EXPECT_TRUE(document.containsPath("ul > li"));
    EXPECT_FALSE(document.containsPath("ol"));
}

TEST(HTMLStructuredDocumentTests, ValueReadsOneElement) {
    const auto record = parseHTML(page, URL::parse("https://example.org/list/")).record();
    // A matched but empty element gives "", and no match gives null; defaultValue replaces either.
    // attributes takes the first non-empty one, so the cover skips its empty data-src. An empty
    // list or a missing attribute gives "", and attribute wins over attributes. abs: resolves
    // against the base URL. A constant applies even when the path matches nothing.
    struct Case {
        ExtractionRule rule;
        StructuredValue expected;
    } cases[] = {
        {{.path = "h1"}, text("The Title")},
        {{.path = "p.empty"}, text("")},
        {{.path = "p.empty", .defaultValue = "d"}, text("d")},
        {{.path = "div.none"}, null},
        {{.path = "div.none", .defaultValue = "d"}, text("d")},
        {{.path = "script"}, text("var a = 1;\nvar b = \"<p>x</p>\";")},
        {{.path = "script", .attribute = "id"}, text("data")},
        {{.path = "li a", .attribute = "href"}, text("/c/1")},
        {{.path = "li a", .attribute = "abs:href"}, text("https://example.org/c/1")},
        {{.path = "li a", .attribute = "title"}, text("")},
        {{.path = "img.cover", .attributes = std::vector<std::string>{"data-src", "src"}}, text("/img/cover.png")},
        {{.path = "img.lazy", .attributes = std::vector<std::string>{"data-src", "src"}}, text("/img/lazy.png")},
        {{.path = "img.cover", .attributes = std::vector<std::string>{}}, text("")},
        {{.path = "img.cover", .attribute = "alt", .attributes = std::vector<std::string>{"src"}}, text("")},
        {{.path = "div.none", .constant = "c"}, text("c")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record.value(c.rule), c.expected) << *c.rule.path;
    }
}

TEST(HTMLStructuredDocumentTests, ValuesReadEveryMatch) {
    const auto record = parseHTML(page).record();
    // values yields one value per match, empty ones included. defaultValue is used only when
    // nothing matches, as a single value. A constant alone yields just that value.
    struct Case {
        ExtractionRule rule;
        std::vector<StructuredValue> expected;
    } cases[] = {
        {{.path = "li.c"}, {text("One"), text(""), text("Three")}},
        {{.path = "li.c", .defaultValue = "d"}, {text("One"), text(""), text("Three")}},
        {{.path = "ol li"}, {}},
        {{.path = "ol li", .defaultValue = "d"}, {text("d")}},
        {{.path = "li a", .attribute = "href"}, {text("/c/1"), text("c/3")}},
        {{.constant = "c"}, {text("c")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record.values(c.rule), c.expected) << c.rule.path.value_or("");
    }
    // Without a path, the record's own text is read as one empty text. Here defaultValue does
    // replace it, unlike the empty li.c match above.
    const auto empty = parseHTML(page).record("p.empty");
    EXPECT_EQ(empty.values({}), std::vector<StructuredValue>{text("")});
    EXPECT_EQ(empty.values({.defaultValue = "d"}), std::vector<StructuredValue>{text("d")});
}

TEST(HTMLStructuredDocumentTests, RecordsReadWithinTheirElement) {
    const auto records = parseHTML(page).records("li.c");
    ASSERT_EQ(records.size(), 3u);
    // Paths are relative to the record's element. The second li has no a, so it gives null.
    EXPECT_EQ(records[2].value({.path = "a", .attribute = "href"}), text("c/3"));
    EXPECT_EQ(records[1].value({.path = "a", .attribute = "href"}), null);
    EXPECT_EQ(records[0].value({.path = "li"}), text("One"));  // the element itself matches
}

// An empty body gives an empty whole-page text, and no selector matches anything.
TEST(HTMLStructuredDocumentTests, EmptyBodyHasNoContent) {
    const auto document = parseHTML("");
    EXPECT_EQ(document.record().value({}), text(""));
    EXPECT_EQ(document.record().value({.path = "p"}), null);
    EXPECT_FALSE(document.containsPath("p"));
}

// Returns the description of the HTMLDocumentError that operation throws, or "(succeeded)".
std::string htmlError(auto&& operation) {
    try {
        operation();
    } catch (const HTMLDocumentError& error) {
        return error.description();
    }
    return "(succeeded)";
}

TEST(HTMLStructuredDocumentTests, ErrorsOfTheHTMLLayerPassThrough) {
    const auto document = parseHTML(page);
    const auto record = document.record();
    // A malformed selector, an unknown pseudo-class, an empty selector and an empty attribute name
    // are each reported with the text as given. This holds for document and record calls alike.
    EXPECT_EQ(htmlError([&] { document.records("div["); }), R"(invalidSelector("div["))");
    EXPECT_EQ(htmlError([&] { document.record("a:bogus"); }), R"(invalidSelector("a:bogus"))");
    EXPECT_EQ(htmlError([&] { document.containsPath(""); }), R"(invalidSelector(""))");
    EXPECT_EQ(htmlError([&] { record.value({.path = "div["}); }), R"(invalidSelector("div["))");
    EXPECT_EQ(htmlError([&] { record.values({.path = "li", .attribute = ""}); }), R"(invalidAttributeName(""))");
}

TEST(HTMLStructuredDocumentTests, TooDeepAPageIsUnparsable) {
    std::string deep;
    // 5,000 nested divs are refused with the generic html parse failure, with no separate depth
    // error.
    for (int i = 0; i < 5000; ++i) deep += "<div>";
    try {
        parseHTML(deep);
        FAIL() << "parsed";
    } catch (const SourceError& error) {
        EXPECT_EQ(error.description(), R"(parseFailed(details: Optional("Unable to parse html document")))");
    }
}

TEST(MarkupPlainTextTests, Extract) {
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<p>Hello <b>big</b> world</p>", "Hello big world"},
        {"", ""},
        {"&amp;", "&"},
        {"  a\n\n<i>b</i>  ", "a b"},
        {"<p>one</p><p>two</p>", "one two"},
        {"x<script>var y;</script>", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkupPlainText::extract(c.html), c.expected) << c.html;
    }
}

}  // namespace
}  // namespace karvel
