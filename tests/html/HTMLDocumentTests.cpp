/*
 * Tests HTMLDocument parsing and its CSS selector engine with gtest. Pages are parsed with
 * HTMLDocument::parse or parseBodyFragment and queried with select or selectFirst. The names and
 * texts helpers turn each HTMLSelection into one string, so a whole list of matches can be
 * compared in a single EXPECT_EQ. Most tests run a table of cases in a loop under SCOPED_TRACE, so
 * a failure names the selector or markup that broke. Other tests cover attribute reading with abs:
 * URL resolution, text normalisation, CSSSelector compilation and caching, HTMLDocumentError kinds
 * and descriptions, and how long elements live. The rest check that the parser refuses inputs
 * whose nesting, attribute count or tree size pass fixed limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "html/HTMLDocument.h"

using namespace karvel;

namespace {

// Each selected element as its id, or its tag name when it has none.
std::string names(const HTMLSelection& selection) {
    // The separator goes before every name but the first, so an empty selection gives an empty
    // string, which the case tables use to mean that nothing matched.
    std::string out;
    for (HTMLElement element : selection) {
        if (!out.empty()) out += ' ';
        // An element without an id reads here as an empty string, which is what picks the tag name
        // instead; the document root therefore shows as #root.
        std::string id = element.attribute("id");
        out += id.empty() ? std::string(element.tagName()) : id;
    }
    return out;
}

// Joins each selected element's normalised text with '|'. A match whose text is empty still leaves
// its separator, so two matches with empty text give '|'.
std::string texts(const HTMLSelection& selection) {
    std::string out;
    for (HTMLElement element : selection) {
        if (!out.empty()) out += '|';
        out += element.text();
    }
    return out;
}

// Builds count copies of part. Reserving part.size() * count first means the large nesting inputs,
// such as 500000 copies of the 6-byte '<span>', grow the string only once.
std::string repeat(std::string_view part, std::size_t count) {
    std::string out;
    out.reserve(part.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += part;
    return out;
}

}  // namespace

// Each case runs a selector shape used by site themes against minimal markup. The expected counts
// and texts show that matches come back in document order, each element once.
TEST(HTMLDocument, ThemeSelectorsFindTheirElements) {
    // count is compared with selection.size(). An img match adds an empty entry to texts because
    // an image has no text of its own.
    struct Case {
        const char* html;
        const char* selector;
        std::size_t count;
        const char* texts;  // of the selected elements, joined by "|"
    };
    // The last three rows show how groups combine. 'a, a' still yields two elements, and the
    // chapter-list group returns c3, c2, c1 in page order rather than group order. 'a, p > a,
    // *:contains(two)' yields six: the root, html, body and p (each containing 'two', so each with
    // text 'one two'), then the two links, none repeated. :contains(artist) matches 'Artist'
    // without regard to case.
    const Case cases[] = {
        {R"(<div class="summary-heading"><h5>Status</h5></div><div class="summary-content">Ongoing</div>)",
         "div.summary-heading:contains(Status) + div", 1, "Ongoing"},
        {R"(<table class="infotable"><tr><td>Author</td><td>A. Writer</td></tr>
            <tr><td>Artist</td><td>B. Drawer</td></tr><tr><td>Status</td><td>Ongoing</td></tr></table>)",
         ".infotable tr:contains(artist) td:last-child", 1, "B. Drawer"},
        {R"(<ul><li>none</li><li><div class="chbox">box</div></li><li><div class="eph-num">num</div></li>
            <li><div class="chbox">Ch 2</div><div class="eph-num">2</div></li></ul>)",
         "ul li:has(div.chbox):has(div.eph-num)", 1, "Ch 2 2"},
        {R"(<div class="entry-content">no</div><div class="entry-content" itemprop="description">Synopsis</div>)",
         ".entry-content[itemprop=description]", 1, "Synopsis"},
        {R"(<div class="infomanga"><div itemprop="image"><img src="c.png" alt="x"></div>
            <section><div itemprop="image"><img src="deep.png"></div></section></div>)",
         ".infomanga > div[itemprop=image] img", 1, ""},
        {R"(<ol class="ts-breadcrumb"><li><span>Home</span></li><li><span>Manga</span></li>
            <li><span>Title</span></li></ol>)",
         ".ts-breadcrumb li:last-child span", 1, "Title"},
        {R"(<div id="chapterlist"><ul><li>c3</li></ul></div><div class="cl"><li>c2</li></div>
            <div class="bxcl"><ul><li>c1</li></ul></div>)",
         "div.bxcl li, div.cl li, #chapterlist li", 3, "c3|c2|c1"},
        {R"(<p><a href="1">one</a> <a href="2">two</a></p>)", "a, a", 2, "one|two"},
        {R"(<p><a href="1">one</a> <a href="2">two</a></p>)", "a, p > a, *:contains(two)", 6,
         "one two|one two|one two|one two|one|two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        // Every row is parsed into a fresh document from its own markup.
        HTMLDocument document = HTMLDocument::parse(c.html, "https://x.example/");
        HTMLSelection selection = document.select(c.selector);
        EXPECT_EQ(selection.size(), c.count);
        EXPECT_EQ(texts(selection), c.texts);
    }
    // The cover row is parsed again to read an attribute. Its text is empty, so only src can show
    // that the child combinator picked the img directly under div[itemprop=image] and not the one
    // nested inside section.
    HTMLSelection cover = HTMLDocument::parse(cases[4].html).select(".infomanga > div[itemprop=image] img");
    ASSERT_EQ(cover.size(), 1u);
    EXPECT_EQ(cover[0].attribute("src"), "c.png");
}

// Every selector the theme factories write, on pages shaped like those themes: each
// finds what it is meant to, read as the engine reads it (text, or an attribute).
TEST(HTMLDocument, ThemeFactorySelectorsReadTheirFields) {
    // Two pages shaped like the two theme families. madara is parsed against a base under /m/x/
    // and themesia against one under /manga/t/; the relative-link rows resolve from these.
    const char* madara = R"(<html><body><div class="site-content">
<div class="post-title"><h1>  The Title  </h1></div>
<div class="summary_image"><a href="/m/x/"><img data-src="/c.jpg" src="data:x"></a></div>
<div class="summary_content"><div class="post-content">
  <div class="post-content_item"><div class="summary-heading"><h5>Alternative</h5></div><div class="summary-content">Alt Name</div></div>
  <div class="post-content_item"><div class="summary-heading"><h5>Author(s)</h5></div><div class="summary-content"><div class="author-content"><a href="/a/">Writer</a></div></div></div>
  <div class="post-content_item"><div class="summary-heading"><h5>Artist(s)</h5></div><div class="summary-content"><div class="artist-content"><a href="/r/">Drawer</a></div></div></div>
  <div class="post-content_item"><div class="summary-heading"><h5>Genre(s)</h5></div><div class="summary-content"><div class="genres-content"><a>Action</a>, <a>Drama</a></div></div></div>
 </div>
 <div class="post-status"><div class="post-content_item"><div class="summary-heading"><h5> Status </h5></div><div class="summary-content"> OnGoing </div></div></div>
</div>
<div class="description-summary"><div class="summary__content"><p>Synopsis here.</p></div></div>
<ul class="main version-chap"><li class="wp-manga-chapter"><a href="https://x.example/m/x/ch-2/">Chapter 2</a> <span class="chapter-release-date"><i>Jan 1</i></span></li>
<li class="wp-manga-chapter"><a href="https://x.example/m/x/ch-1/">Chapter 1</a></li></ul>
<div class="reading-content"><div class="page-break"><img data-src=" https://cdn.example/1.jpg "></div></div>
</div>
<div class="c-tabs-item"><div class="row c-tabs-item__content"><div class="post-title"><h3><a href="/m/a/">A</a></h3></div></div>
<div class="page-item-detail manga"><div class="item-summary"><div class="post-title"><h3><a href="/m/b/">B</a></h3></div></div></div>
<div class="manga__item"><div class="post-title"><a href="/m/c/">C</a></div><div class="item-summary"><img data-lazy-src="/c.webp"></div></div></div>
</body></html>)";
    const char* themesia = R"(<html><body><div class="postbody"><article><div class="bigcontent">
<div class="thumbook"><div class="thumb"><img src="/cover.jpg" data-lazy-src="https://cdn.example/x.webp"></div></div>
<div class="infox"><h1 class="entry-title">MT Title</h1>
<div class="wd-full"><span class="mgen"><a href="/g/a">Action</a><a href="/g/b">Fantasy</a></span></div>
<div class="wd-full"><div class="entry-content entry-content-single" itemprop="description"><p>Desc.</p></div></div></div>
<div class="tsinfo"><div class="imptdt">Status <i>Ongoing</i></div><div class="imptdt">Author <i>W. Riter</i></div><div class="imptdt">Artist <i>A. Rtist</i></div></div>
</div></article>
<div class="listupd"><div class="bs"><div class="bsx"><a href="/manga/one/" title="One"><img data-src="/1.jpg"></a></div></div></div>
<div class="eplister" id="chapterlist"><ul class="clstyle"><li data-num="2"><div class="chbox"><div class="eph-num"><a href="/t-chapter-2/"><span class="chapternum">Chapter 2</span><span class="chapterdate">Jan 2</span></a></div></div></li>
<li data-num="1"><div class="chbox"><div class="eph-num"><a href="/t-chapter-1/"><span class="chapternum">Chapter 1</span></a></div></div></li></ul></div>
<div id="readerarea"><img src="https://cdn.example/p1.jpg"><p><img data-src="/p2.jpg" src="x"></p></div>
<div class="pagination"><a class="next page-numbers" href="?page=2">Next</a></div>
</div></body></html>)";
    // record narrows the search: only the first element it selects is searched. attribute may use
    // abs: forms, which resolve URLs against the document base.
    struct Case {
        const char* page;
        const char* record;    // selected first; "" for the whole page
        const char* selector;
        const char* attribute; // "" for the text
        const char* values;    // every match, joined by "|"
    };
    // The expected values show the normalisation the engine applies. The h1 text loses its
    // surrounding spaces, ' OnGoing ' becomes 'OnGoing', and the spaced data-src is trimmed before
    // it is resolved. Inline spans join without a space ('Chapter 2Jan 2'). In the reader row the
    // first img has no data-src and gives an empty value, hence the leading '|'.
    const Case cases[] = {
        {madara, "", "div.page-item-detail, .manga__item, .c-tabs-item__content", "", "A|B|C"},
        {madara, ".manga__item", ".post-title a", "abs:href", "https://x.example/m/c/"},
        {madara, ".manga__item", ".item-summary img", "abs:data-lazy-src", "https://x.example/c.webp"},
        {madara, ".site-content", ".post-title h1", "", "The Title"},
        {madara, ".site-content", ".post-content_item:contains(Alt) .summary-content", "", "Alt Name"},
        {madara, ".site-content", ".author-content a", "", "Writer"},
        {madara, ".site-content", ".artist-content a", "", "Drawer"},
        {madara, ".site-content",
         "div.description-summary, div.summary_content div.post-content_item > h5 + div, "
         "div.summary_content div.manga-excerpt",
         "", "Synopsis here."},
        {madara, ".site-content", ".summary_image img", "abs:data-src", "https://x.example/c.jpg"},
        {madara, ".site-content", "div.summary-content, div.summary-heading:contains(Status) + div", "",
         "Alt Name|Writer|Drawer|Action, Drama|OnGoing"},
        {madara, ".site-content", ".genres-content a", "", "Action|Drama"},
        {madara, "", ".wp-manga-chapter", "", "Chapter 2 Jan 1|Chapter 1"},
        {madara, ".wp-manga-chapter", "a", "href", "https://x.example/m/x/ch-2/"},
        {madara, "", ".reading-content img", "abs:data-src", "https://cdn.example/1.jpg"},
        {themesia, "", ".utao .uta .imgu, .listupd .bs .bsx, .listo .bs .bsx", "", ""},
        {themesia, ".listupd .bsx", "a", "title", "One"},
        {themesia, "", "div.pagination .next, div.hpage .r", "abs:href", "https://x.example/manga/t/?page=2"},
        {themesia, "div.bigcontent, div.animefull, div.main-info, div.postbody",
         ".entry-title, .ts-breadcrumb li:last-child span", "", "MT Title"},
        {themesia, "div.bigcontent, div.animefull, div.main-info, div.postbody",
         ".infotable tr:contains(Author) td:last-child, .tsinfo .imptdt:contains(Author) i", "", "W. Riter"},
        {themesia, "div.bigcontent, div.animefull, div.main-info, div.postbody",
         ".infotable tr:contains(artist) td:last-child, .tsinfo .imptdt:contains(artist) i", "", "A. Rtist"},
        {themesia, "div.bigcontent, div.animefull, div.main-info, div.postbody",
         ".desc, .entry-content[itemprop=description]", "", "Desc."},
        {themesia, "div.bigcontent, div.animefull, div.main-info, div.postbody",
         ".infomanga > div[itemprop=image] img, .thumb img", "abs:data-lazy-src", "https://cdn.example/x.webp"},
        {themesia, "div.bigcontent, div.animefull, div.main-info, div.postbody",
         "div.gnr a, .mgen a, .seriestugenre a", "", "Action|Fantasy"},
        {themesia, "", "div.bxcl li, div.cl li, #chapterlist li, ul li:has(div.chbox):has(div.eph-num)", "data-num",
         "2|1"},
        {themesia, "#chapterlist li", ".lch a, .chapternum, a", "", "Chapter 2Jan 2|Chapter 2"},
        {themesia, "#chapterlist li", "a", "abs:href", "https://x.example/t-chapter-2/"},
        {themesia, "", "div#readerarea img", "abs:data-src", "|https://x.example/p2.jpg"},
    };
    // A row expecting '' cannot tell one match with empty text from no match. The .listupd .bsx
    // row has exactly one match, whose only content is an image.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " / " + c.selector);
        // c.page == madara compares pointers; this works because every row stores one of the two
        // page pointers declared above.
        HTMLDocument document = HTMLDocument::parse(c.page, c.page == madara ? "https://x.example/m/x/"
                                                                             : "https://x.example/manga/t/");
        // *c.record tests the first character, so an empty record string searches from the root.
        // Every non-empty record must match at least one element, since first() is dereferenced
        // without a check.
        HTMLElement record = *c.record ? *document.select(c.record).first() : document.root();
        std::string values;
        bool first = true;
        // Iterating record.select directly in the range-for keeps the temporary selection alive
        // for the whole loop; the iterable concept below requires exactly this form.
        for (HTMLElement element : record.select(c.selector)) {
            if (!first) values += '|';
            first = false;
            // An empty attribute reads the text instead. With abs: names the document's base is
            // used, so the pagination link '?page=2' resolves to the /manga/t/ path with that
            // query.
            values += *c.attribute ? element.attribute(c.attribute) : element.text();
        }
        EXPECT_EQ(values, c.values);
    }
}

// select on an element searches the element itself and its descendants in document order, with the
// element first.
TEST(HTMLDocument, SelectionIncludesTheElementItselfFirst) {
    HTMLDocument document = HTMLDocument::parse("<ul><li id=outer>a<ul><li id=inner>b</li></ul></li></ul>");
    HTMLElement outer = *document.select("#outer").first();
    EXPECT_EQ(names(outer.select("li")), "outer inner");
    // '*' lists outer, its nested ul and inner, and nothing outside outer, not even the enclosing
    // ul.
    EXPECT_EQ(names(outer.select("*")), "outer ul inner");
    // Ancestors and siblings are looked for only inside the element selected on.
    EXPECT_EQ(names(outer.select("ul li")), "inner");
    EXPECT_EQ(names(outer.select("ul > li")), "inner");
    // A selector may start with a combinator: '> ul' is read relative to outer and finds only its
    // direct child ul.
    EXPECT_EQ(names(outer.select("> ul")), "ul");
    // selectFirst follows the same order, so the element itself wins over its descendant li; with
    // no match it returns an empty optional.
    EXPECT_EQ(outer.selectFirst("li")->attribute("id"), "outer");
    EXPECT_FALSE(outer.selectFirst("p").has_value());
    // The document is an element too; "*" finds it first.
    EXPECT_EQ(names(document.select("*")), "#root html head body ul outer ul inner");
    EXPECT_TRUE(document.root().isDocument());
    EXPECT_EQ(document.select("li").size(), 2u);
    // A selection with no match is empty, and its first() is an empty optional.
    EXPECT_TRUE(document.select("table").empty());
    EXPECT_FALSE(document.select("table").first().has_value());
}

// One page and a table of selectors pin down which CSS forms the engine accepts and how it
// compares names and values.
TEST(HTMLDocument, SelectorsFollowTheDialect) {
    const char* page = R"(<html><head><title>T</title></head><body>
        <div id="d1" class="Box main" data-Kind="Chapter" title=" Padded ">
          <p id="p1" lang="en-US">First <b id="b1">bold</b></p>
          <p id="p2"></p>
          <span id="s1">x</span>
          <p id="p3"><!-- only a comment --></p>
          <a id="a1" href="/read/1?x=Y">Read</a>
        </div>
        <div id="d2"><h5 id="h1">Status</h5><i id="i1">a</i><i id="i2">b</i><i id="i3">c</i><em id="e1">d</em></div>
        <ul id="u1"><li id="l1">1</li><li id="l2">2</li><li id="l3">3</li><li id="l4">4</li><li id="l5">5</li></ul>
        <svg id="g1"><circle id="c1"/></svg><x-card id="x1">custom</x-card><fb:like id="f1"></fb:like>
        </body></html>)";
    // expected is the names() string of the matches in document order, or '' when nothing matches.
    struct Case {
        const char* selector;
        const char* expected;
    };
    // Tag names, class names, attribute names, and attribute values compared with =, ^=, $= and *=
    // all ignore case. Ids (#D1) and the ~= regular expressions (y$) do not. [^name] matches a
    // prefix of attribute names.
    const Case cases[] = {
        {"DIV", "d1 d2"},
        {"div#d1", "d1"},
        {"#D1", ""},
        {".box", "d1"},
        {".MAIN.box", "d1"},
        {"[data-kind]", "d1"},
        {"[DATA-KIND=chapter]", "d1"},
        {"[data-kind='CHAPTER']", "d1"},
        {"[data-kind=\"chap\"]", ""},
        {"[title=padded]", "d1"},
        // Quoted values are trimmed for =, != and *=, but keep their spaces for ^= and $=.
        {"[title=' padded ']", "d1"},
        {"[title=\" PADDED\"]", "d1"},
        {"[data-kind*=' apt']", "d1"},
        {"div[data-kind!=' chapter ']", "d2"},
        {"[data-kind^=' cha']", ""},
        {"[data-kind$='ter ']", ""},
        {"[title^=' pad']", "d1"},
        {"[title$='ded ']", "d1"},
        {"[data-kind^=cha]", "d1"},
        {"[data-kind$=TER]", "d1"},
        {"[data-kind*=apt]", "d1"},
        {"[href~=/read/\\d+]", "a1"},
        {"[href~=Y$]", "a1"},
        {"[href~=y$]", ""},
        {"p[lang!=en-us]", "p2 p3"},
        {"[^data-]", "d1"},
        {"[^DATA]", "d1"},
        {"#d2 > i", "i1 i2 i3"},
        {"#d2 i:eq(2)", "i2"},
        {"#d2 i:lt(3)", "i1 i2"},
        {"#d2 *:gt(3)", "e1"},
        {"#d2 :first-child", "h1"},
        {"#d2 :last-child", "e1"},
        {"li:nth-child(2n+1)", "l1 l3 l5"},
        {"li:nth-child(odd)", "l1 l3 l5"},
        {"li:nth-child(even)", "l2 l4"},
        {"li:nth-child(3)", "l3"},
        {"li:nth-child(-n+2)", "l1 l2"},
        {"li:nth-child(n+4)", "l4 l5"},
        {"li:nth-child( 2n + 0 )", "l2 l4"},
        {"li:nth-last-child(2)", "l4"},
        {"#d2 i:nth-of-type(2)", "i2"},
        {"#d2 i:nth-last-of-type(1)", "i3"},
        {"#d2 :first-of-type", "h1 i1 e1"},
        {"#d2 :last-of-type", "h1 i3 e1"},
        {"#d2 :only-of-type", "h1 e1"},
        {"b:only-child", "b1"},
        {"p:empty", "p2 p3"},
        {"html:first-child, html:only-child, html:nth-child(1)", ""},
        {":root", "html"},
        {"h5 ~ em", "e1"},
        {"h5 + i", "i1"},
        {"h5 ~ i ~ i", "i2 i3"},
        {"i + i + i", "i3"},
        {"p:contains(FIRST bold)", "p1"},
        // The search text is normalised as element text is: U+200B and U+00AD dropped.
        {"p:contains(Fi\u200Brst\u00A0bo\u00ADld)", "p1"},
        {"p:containsOwn(bold)", ""},
        {"b:containsOwn(bold)", "b1"},
        {"div:matches(^Status)", "d2"},
        {"p:matchesOwn(^First$)", "p1"},
        {"head:containsData(only)", ""},
        {"p:containsData(only a)", "p3"},
        {"div:not(#d1)", "d2"},
        {"p:not(:empty):not([lang])", ""},
        {"div:has(> h5)", "d2"},
        {"div:has(b, em)", "d1 d2"},
        {"body > div:has(i):has(h5)", "d2"},
        {"div :not(p) b", ""},
        {"circle", "c1"},
        {"svg > circle", "c1"},
        {"x-card", "x1"},
        {"fb|like", "f1"},
        {"*|like", "f1"},
        {"a[abs:href]", "a1"},
        {"a[abs:href^=https://x.example/read]", "a1"},
        {"body>div>p:first-child", "p1"},
        {"div , ul", "d1 d2 u1"},
        {"ul#u1 li:gt(1):lt(4)", "l3 l4"},
    };
    // The abs:href rows depend on this base: the link's root-relative path /read/1 resolves
    // against its host.
    HTMLDocument document = HTMLDocument::parse(page, "https://x.example/base/");
    // Index pseudo-classes count from zero across all element siblings, not only the matching tag.
    // In #d2 the children are h5 (0), i1 (1), i2 (2), i3 (3) and em (4). So i:eq(2) is i2, i:lt(3)
    // is i1 and i2, and *:gt(3) is e1. li:gt(1):lt(4) keeps l3 and l4, while nth-child is
    // one-based, so 2n+1 gives 1, 3, 5.
    for (const Case& c : cases) {
        // The html element matches no child-position pseudo-class, although :root finds it. p3
        // holds only a comment and still counts as :empty, and :containsData searches comment
        // data, so it finds p3 but not head.
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(names(document.select(c.selector)), c.expected);
    }
}

// Class attributes split on tab, newline, form feed and space. Class names match without regard to
// case, even for non-ASCII letters such as é and É. A class selector never matches a prefix (.on),
// and an empty class attribute yields no classes.
TEST(HTMLDocument, ClassesMatchWhateverTheirSpacingAndCase) {
    const char* page = "<p id=a class='one\ttwo\n three\f'>x</p><p id=b class='Four five'>y</p>"
                       "<p id=c class='s\u00E9ries six'>z</p><p id=d class='onetwo'>w</p><p id=e class=''>v</p>";
    struct Case {
        const char* selector;
        const char* expected;
    };
    const Case cases[] = {
        {".one", "a"},     {".two", "a"},        {".three", "a"},  {".ONE.Three", "a"}, {".on", ""},
        {".four", "b"},    {".FIVE", "b"},       {".six", "c"},    {".S\u00C9RIES", "c"},
        {".onetwo", "d"},  {"p:not(.one)", "b c d e"},
    };
    // Parsed without a base URL, which none of these rows need.
    HTMLDocument document = HTMLDocument::parse(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(names(document.select(c.selector)), c.expected);
    }
}

// Each malformed selector must throw HTMLDocumentError of kind invalidSelector carrying the exact
// selector text. A selector that compiles reaches ADD_FAILURE and fails the test.
TEST(HTMLDocument, InvalidSelectorsAreRefused) {
    // Nesting of :not is limited: 32 levels compile and match the single a element, while 33
    // levels are refused.
    std::string nested33 = repeat(":not(", 33) + "a" + repeat(")", 33);
    std::string nested32 = repeat(":not(", 32) + "a" + repeat(")", 32);
    const std::string cases[] = {"div[", "a:bogus", "", "   ", nested33, "a >", "a,", ",a", "div)", "[=x]",
                                 "[a=]", "[^]", "a:contains()", "a:has()", "a:eq(x)", "a:eq(-1)",
                                 "li:nth-child(x)", "li:nth-child(2n+)", "a:matches([)", "[a~=(]",
                                 ":first-child(1)", "p:not", "a::before", "#", ".", "a:contains(x"};
    HTMLDocument document = HTMLDocument::parse("<p><a>x</a></p>");
    for (const std::string& selector : cases) {
        SCOPED_TRACE(selector);
        try {
            document.select(selector);
            ADD_FAILURE() << "no error";
        } catch (const HTMLDocumentError& error) {
            EXPECT_EQ(error.kind(), HTMLDocumentError::Kind::invalidSelector);
            EXPECT_EQ(error.text(), selector);
        }
    }
    EXPECT_EQ(document.select(nested32).size(), 1u);
    try {
        // CSSSelector::compile raises the same error without a document. description() renders the
        // kind with the quoted text, and qualifiedDescription() prefixes it with the error's
        // domain and type name.
        CSSSelector::compile("div[");
        ADD_FAILURE();
    } catch (const HTMLDocumentError& error) {
        EXPECT_EQ(error.description(), "invalidSelector(\"div[\")");
        EXPECT_EQ(error.qualifiedDescription(), "DocumentParsing.HTMLDocumentError.invalidSelector(\"div[\")");
    }
}

// An escape with nothing after it once left the parser standing still while it
// kept adding empty simple selectors; each of these must be refused at once.
TEST(HTMLDocument, SelectorsEndingInAnEscapeAreRefused) {
    // Each selector ends in a backslash with nothing after it. The cases put that backslash in
    // names, classes, ids, attribute values and pseudo-class arguments, and after combinators and
    // commas.
    const std::string cases[] = {"div\\",        "\\",          "a.b\\",           "#a\\",
                                 "[class=a\\",   "div:has(p\\", "p:contains(x\\",  "a \\",
                                 "a > b\\",      "*|\\",        "a:not(b\\)",     "a, \\",
                                 "[a\\",         "p:matches(x\\", "a:has(> b\\)"};
    HTMLDocument document = HTMLDocument::parse("<p><a>x</a></p>");
    for (const std::string& selector : cases) {
        SCOPED_TRACE(selector);
        try {
            CSSSelector::compile(selector);
            ADD_FAILURE() << "no error";
        } catch (const HTMLDocumentError& error) {
            EXPECT_EQ(error.kind(), HTMLDocumentError::Kind::invalidSelector);
            EXPECT_EQ(error.text(), selector);
        }
    }
    // An escaped character is still part of a name.
    EXPECT_EQ(document.select("\\a").size(), 1u);
}

// Attributes in the XLink, XML and XMLNS namespaces keep their qualified names,
// and :is(group) matches what any selector of its group matches.
TEST(HTMLDocument, ForeignAttributeNamesAndIsGroups) {
    // The svg document carries namespace declarations and xlink attributes on SVG elements. It
    // also has an xlink:href on an HTML p, which matches in the same way.
    HTMLDocument svg = HTMLDocument::parse(
        "<svg id=s xmlns:xlink='http://www.w3.org/1999/xlink' xml:lang=en>"
        "<use id=u xlink:href='#i' xlink:title='t'/><a id=a xmlns='http://www.w3.org/2000/svg'/></svg>"
        "<p id=p xlink:href=plain></p>");
    HTMLDocument page = HTMLDocument::parse(
        "<div class=comic-list><div id=c1 class=list-comic-item-wrap><a data-id=1></a></div>"
        "<div id=c2 class=list-comic-item-wrap></div></div>"
        "<div class=truyen-list><div id=t1 class=list-truyen-item-wrap><a data-id=2></a></div></div>"
        "<section id=sec><h1 id=h1>a</h1><div><h2 id=h2>b</h2></div><h3 id=h3>c</h3><p id=q>d</p></section>");
    // Case holds a reference to one of the two documents so both can share one table.
    struct Case {
        const HTMLDocument& document;
        const char* selector;
        const char* expected;
    } cases[] = {
        {svg, "[xlink:href]", "u p"},
        {svg, "use[href]", ""},
        {svg, "[href]", ""},
        {svg, "[xmlns:xlink]", "s"},
        {svg, "[xlink]", ""},
        {svg, "[xml:lang=en]", "s"},
        {svg, "[lang]", ""},
        {svg, "[xlink:title=t]", "u"},
        {svg, "[xmlns]", "a"},
        {page,
         ":is(div.truyen-list > div.list-truyen-item-wrap, div.comic-list > .list-comic-item-wrap):has(a[data-id])",
         "c1 t1"},
        {page, "section > :is(h1, h2, h3, h4)", "h1 h3"},
        {page, "section :is(h1, h2, h3, h4)", "h1 h2 h3"},
        {page, ":is(p):is(#q)", "q"},
        {page, ":IS(h1)", "h1"},
        {page, "h1:is(h2)", ""},
        {page, "section > :not(:is(h1, h2))", "div h3 q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(names(c.document.select(c.selector)), c.expected);
    }
    // Reading attributes by name follows the same rule: the qualified name matches in any case,
    // the bare local name href finds nothing, and hasAttribute agrees.
    auto use = svg.select("use").first();
    ASSERT_TRUE(use);
    EXPECT_EQ(use->attribute("xlink:href"), "#i");
    EXPECT_EQ(use->attribute("XLINK:HREF"), "#i");
    EXPECT_EQ(use->attribute("href"), "");
    EXPECT_TRUE(use->hasAttribute("xlink:href"));
    EXPECT_FALSE(use->hasAttribute("href"));
    EXPECT_EQ(svg.select("svg").first()->attribute("xmlns:xlink"), "http://www.w3.org/1999/xlink");

    // :is needs a parenthesised group with no empty member: empty parentheses, a leading or
    // trailing comma, and a bare :is are all refused.
    for (const char* invalid : {":is()", "a:is( )", ":is(,a)", ":is(a,)", "a:is"}) {
        SCOPED_TRACE(invalid);
        try {
            CSSSelector::compile(invalid);
            ADD_FAILURE() << "no error";
        } catch (const HTMLDocumentError& error) {
            EXPECT_EQ(error.kind(), HTMLDocumentError::Kind::invalidSelector);
        }
    }
}

// An abs: read resolves the named attribute against a base. A <base> with an href overrides the
// document URL, and a relative base href is itself resolved against the document URL. The result
// is empty when there is no usable base, no such attribute, or a reference that cannot be
// resolved.
TEST(HTMLDocument, AttributesResolveAbsoluteURLs) {
    struct Case {
        const char* html;
        const char* base;
        const char* name;
        const char* expected;
    };
    // The abs: prefix ignores case, and the value is trimmed first. A literal attribute named
    // abs:src with a non-empty value is returned as written, while an empty one falls back to
    // resolving src. Spaces and non-ASCII characters are percent-encoded as UTF-8 (ü becomes
    // %C3%BC), and plain attribute names ignore case.
    const Case cases[] = {
        {R"(<img src="../img/1.png">)", "https://x.example/a/b", "abs:src", "https://x.example/img/1.png"},
        {R"(<img src="  ../img/1.png ">)", "https://x.example/a/b", "ABS:SRC", "https://x.example/img/1.png"},
        {R"(<base href="https://cdn.example/m/"><img src="p.png">)", "https://x.example/a/b", "abs:src",
         "https://cdn.example/m/p.png"},
        {R"(<base href="/m/"><img src="p.png">)", "https://x.example/a/b", "abs:src", "https://x.example/m/p.png"},
        {R"(<base href="/m/"><img src="p.png">)", "", "abs:src", ""},
        {R"(<img src="p.png">)", "", "abs:src", ""},
        {R"(<img src="https://i.example/p.png">)", "", "abs:src", "https://i.example/p.png"},
        {R"(<img data-src="p.png">)", "https://x.example/", "abs:src", ""},
        {R"(<img src="p.png" abs:src="kept">)", "https://x.example/", "abs:src", "kept"},
        {R"(<img src="p.png" abs:src="">)", "https://x.example/", "abs:src", "https://x.example/p.png"},
        {R"(<img src="a b/ü.png">)", "https://x.example/", "abs:src", "https://x.example/a%20b/%C3%BC.png"},
        {R"(<img SRC="p.png">)", "https://x.example/", "Src", "p.png"},
        {R"(<img src="p.png">)", "https://x.example/", "alt", ""},
        {R"(<a href="?page=2">)", "https://x.example/list?page=1", "abs:href", "https://x.example/list?page=2"},
        {R"(<base href="https://cdn.example/m/"><img src="p.png">)", "", "abs:src", "https://cdn.example/m/p.png"},
        {R"(<base><base href="https://cdn.example/m/"><img src="p.png">)", "", "abs:src",
         "https://cdn.example/m/p.png"},
        // An empty reference is the base itself, as RFC 3986 resolves it.
        {R"(<img src="">)", "https://x.example/a/b?q#f", "abs:src", "https://x.example/a/b?q"},
        {R"(<img src="http://[bad">)", "https://x.example/", "abs:src", ""},
        {R"(<img src="not a base">)", "relative/base", "abs:src", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.html) + " " + c.name);
        HTMLDocument document = HTMLDocument::parse(c.html, c.base);
        // Each row's markup has exactly one img or a, so first() always has a value.
        HTMLElement element = *document.select("img, a").first();
        EXPECT_EQ(element.attribute(c.name), c.expected);
    }
    // baseURL() reports the URL given to parse when the page has no base element, and the base
    // element's href when it has one.
    HTMLDocument document = HTMLDocument::parse("<img src=x>", "https://x.example/");
    EXPECT_EQ(document.baseURL(), "https://x.example/");
    HTMLElement image = *document.select("img").first();
    // An empty name, or abs: with nothing after it in either case, throws invalidAttributeName.
    // The error reports the empty remainder rather than the prefix.
    for (const char* name : {"", "abs:", "ABS:"}) {
        try {
            image.attribute(name);
            ADD_FAILURE() << name;
        } catch (const HTMLDocumentError& error) {
            EXPECT_EQ(error.description(), "invalidAttributeName(\"\")");
        }
    }
    EXPECT_EQ(HTMLDocument::parse(R"(<base href="https://cdn.example/m/">)", "https://x.example/").baseURL(),
              "https://cdn.example/m/");
}

// text() collapses whitespace, including non-breaking spaces, to single spaces, trims the ends,
// and drops U+200B and U+00AD. It separates block elements and br with a space but joins inline
// elements directly, and it leaves out script, style and comments.
TEST(HTMLDocument, TextIsNormalised) {
    struct Case {
        const char* html;
        const char* selector;
        const char* expected;
    };
    const Case cases[] = {
        {"<div><p>a</p><p>b</p></div>", "div", "a b"},
        {"<div>a<br>b</div>", "div", "a b"},
        {"<div>&nbsp; x\u200B y </div>", "div", "x y"},
        {"<div>\t a \n\r\f b \u00A0 c</div>", "div", "a b c"},
        {"<div>soft\u00ADhyphen</div>", "div", "softhyphen"},
        {"<div>a<span>b</span>c</div>", "div", "abc"},
        {"<div>a<div>b</div>c</div>", "div", "a b c"},
        {"<div><script>var x = 1;</script>a<style>p{}</style><!-- c -->b</div>", "div", "a b"},
        {"<ul><li>one</li><li>two</li></ul>", "ul", "one two"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "table", "a b c"},
        {"<div><p>x</p></div>", "p", "x"},
        {"<p>  </p>", "p", ""},
        {"<textarea>  a   b </textarea>", "textarea", "a b"},
        {"<div>a<x-custom>b</x-custom>c</div>", "div", "abc"},
    };
    // x-custom behaves as an inline element, so 'abc' comes out without spaces; textarea content
    // is collapsed like any other text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(HTMLDocument::parse(c.html).select(c.selector).first()->text(), c.expected);
    }
    // A whole document's text includes the head, so the title comes before the body text.
    EXPECT_EQ(HTMLDocument::parse("<title>T</title><p>x</p>").text(), "T x");
    EXPECT_EQ(HTMLDocument::parse("").text(), "");
    // An empty view with no pointer behind it (an empty body) parses the same.
    EXPECT_EQ(HTMLDocument::parse(std::string_view()).text(), "");
    EXPECT_EQ(HTMLDocument::parseBodyFragment(std::string_view()).text(), "");
    // ownText keeps only the element's direct text nodes: the b child's text is left out, while br
    // still separates c from d.
    EXPECT_EQ(HTMLDocument::parse("<p>a <b>b</b> c<br>d</p>").select("p").first()->ownText(), "a c d");

    // The script holds a CRLF and markup-like text. data() returns the raw content with CRLF
    // turned into LF, while text() leaves script content out entirely.
    std::string script = "\n  var a = \"<p>\";\r\n  var b = 2;\n";
    HTMLDocument withScript = HTMLDocument::parse("<script>" + script + "</script><div>x<!--note--></div>");
    HTMLElement element = *withScript.select("script").first();
    EXPECT_EQ(element.tagName(), "script");
    EXPECT_EQ(element.data(), "\n  var a = \"<p>\";\n  var b = 2;\n");
    EXPECT_EQ(element.text(), "");
    // For the div, data() gives the contents of its comment child.
    EXPECT_EQ(withScript.select("div").first()->data(), "note");
}

// parseBodyFragment builds the full html, head and body skeleton and places the markup inside
// body. The stray title stays in body, and the td outside a table is dropped while its text 'cell'
// is kept. The unclosed final p is closed at the end.
TEST(HTMLDocument, BodyFragmentsParseIntoABody) {
    EXPECT_EQ(HTMLDocument::parseBodyFragment("a <b>bold</b> &amp; c").text(), "a bold & c");
    EXPECT_EQ(HTMLDocument::parseBodyFragment("").text(), "");
    HTMLDocument fragment = HTMLDocument::parseBodyFragment("<p>one</p><title>t</title><td>cell</td><p>two");
    EXPECT_EQ(names(fragment.select("*")), "#root html head body p title p");
    EXPECT_EQ(texts(fragment.select("body > p")), "one|two");
    EXPECT_EQ(fragment.text(), "one t cell two");
    EXPECT_EQ(fragment.select("title").first()->parent()->tagName(), "body");
    // body therefore has three element children: the two p elements and the title.
    EXPECT_EQ(fragment.select("body").first()->children().size(), 3u);
}

// Tag names are lowercased on parse, including custom names, prefixed names (foo:bar) and SVG
// camel-case names (clipPath), and type selectors match them in any case. A prefix is selected
// with | in place of the colon.
TEST(HTMLDocument, TagNamesAndTheSelectorCache) {
    HTMLDocument document = HTMLDocument::parse("<X-Card id=a><Foo:Bar id=b></Foo:Bar></X-Card><SVG><clipPath id='c'/></SVG>");
    EXPECT_EQ(names(document.select("x-card, X-CARD")), "a");
    EXPECT_EQ(document.select("#a").first()->tagName(), "x-card");
    EXPECT_EQ(document.select("#b").first()->tagName(), "foo:bar");
    EXPECT_EQ(document.select("#c").first()->tagName(), "clippath");
    EXPECT_EQ(names(document.select("foo|bar, clippath")), "b c");
    EXPECT_EQ(document.root().tagName(), "#root");

    // CSSSelector::cached returns a compiled selector whose text() is its source string. Asking
    // again gives the same text, and a document can select with the compiled object directly.
    CSSSelector first = CSSSelector::cached("x-card > *");
    EXPECT_EQ(first.text(), "x-card > *");
    EXPECT_EQ(names(document.select(first)), "b");
    EXPECT_EQ(CSSSelector::cached("x-card > *").text(), "x-card > *");
    // An invalid selector throws on every call, the second as well as the first, so a failed
    // compile is never handed back as a usable selector.
    EXPECT_THROW(CSSSelector::cached("x-card >"), HTMLDocumentError);
    EXPECT_THROW(CSSSelector::cached("x-card >"), HTMLDocumentError);
}

// Tag soup from a fixed seed: the index must stay consistent with the tree (each
// element's descendants contiguous, parents and children agreeing) and the walks
// must end, whatever the parser made of the markup.
TEST(HTMLDocument, TagSoupKeepsTheIndexConsistent) {
    // Pieces chosen to stress recovery: misnested and stray end tags, table and select content,
    // template, frameset, foreign SVG and MathML, raw-text elements, and repeated html and body
    // tags.
    const char* pieces[] = {"<div>", "</div>", "<p>", "</p>", "<table>", "<tr>", "<td>", "</table>", "<b>",
                            "</b>", "<i class=A>", "<a href=x>", "</a>", "<li>", "<ul>", "</ul>", "text ",
                            "&amp;", "<!-- c -->", "<br>", "<script>s<b></script>", "<svg><g/>", "</svg>",
                            "<select><option>o", "<template><td>t</template>", "<frameset>", "<html a=1>",
                            "<body b=2>", "<title>t</title>", "<form>", "</form>", "<h1>", "<h2>", "</h3>",
                            "<nobr>", "<math><mi>x</math>", "<textarea>t</textarea>", "<caption>", "<col>"};
    // A fixed-seed linear congruential generator makes the 300 rounds the same on every run.
    // next() returns bits 16 to 30 of the state, a value from 0 to 32767.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        std::string html;
        // Each round joins 0 to 59 random pieces, so some rounds parse an empty body.
        int count = static_cast<int>(next() % 60);
        for (int i = 0; i < count; ++i) html += pieces[next() % (sizeof(pieces) / sizeof(pieces[0]))];
        SCOPED_TRACE(html);
        for (bool fragment : {false, true}) {
            HTMLDocument document = fragment ? HTMLDocument::parseBodyFragment(html) : HTMLDocument::parse(html);
            // select('*') from the document lists every element with the document root first; the
            // checks below count against this list.
            std::vector<HTMLElement> all = document.select("*").list();
            ASSERT_FALSE(all.empty());
            EXPECT_TRUE(all[0].isDocument());
            // counted starts at 1 for the document root, the only listed element that is nobody's
            // child. Each child adds one, so the total equals the list size only if every element
            // appears exactly once as a child.
            std::size_t counted = 1;
            for (const HTMLElement& element : all) {
                for (const HTMLElement& child : element.children()) {
                    EXPECT_EQ(child.parent(), element);
                    ++counted;
                }
                // The element's own select('*') must give the element itself plus every descendant
                // found by walking children with an explicit stack. This ties the index's range
                // for the element to the parent and child links.
                EXPECT_EQ(element.select("*").size(), 1 + [&] {
                    std::size_t below = 0;
                    std::vector<HTMLElement> stack = element.children();
                    while (!stack.empty()) {
                        HTMLElement e = stack.back();
                        stack.pop_back();
                        ++below;
                        for (const HTMLElement& c : e.children()) stack.push_back(c);
                    }
                    return below;
                }());
                // These calls only show that the walks end on any tree; their results are not
                // checked.
                element.text();
                element.data();
                element.ownText();
            }
            EXPECT_EQ(counted, all.size());
            // Selectors using descendant, sibling, :has, :empty and positional logic run on every
            // tree, again only to see that matching finishes.
            for (const char* selector : {"div p", "td:last-child", "b ~ i", "*:has(> b)", "p:empty", "li:nth-of-type(2n)",
                                         "*:contains(text)", ":root", "body > *:first-child"})
                document.select(selector);
        }
    }
}

// Iterators point into their selection, so taking one from a temporary selection
// must not compile; a range-for over a temporary names it and stays valid.
template <class Selection>
concept iterable = requires(Selection&& selection) {
    // Asks whether begin() and end() can be called on a selection of the given value category;
    // std::forward keeps an rvalue an rvalue.
    std::forward<Selection>(selection).begin();
    std::forward<Selection>(selection).end();
};
// Lvalue selections, const or not, must be iterable, while prvalue selections, const or not, must
// not be. This rules out calling begin() on a temporary.
static_assert(iterable<const HTMLSelection&>);
static_assert(iterable<HTMLSelection&>);
static_assert(!iterable<HTMLSelection>);
static_assert(!iterable<const HTMLSelection>);

// An element copied out of the block keeps working after the HTMLDocument object is destroyed: it
// still reads its text, resolves its href against the document's base and reaches its parent.
TEST(HTMLDocument, ElementsOutliveTheirDocument) {
    std::optional<HTMLElement> kept;
    {
        HTMLDocument document = HTMLDocument::parse("<div><a href='/x'>link</a></div>", "https://x.example/");
        kept = document.select("a").first();
    }
    EXPECT_EQ(kept->text(), "link");
    EXPECT_EQ(kept->attribute("abs:href"), "https://x.example/x");
    EXPECT_EQ(kept->parent()->tagName(), "div");
}

// The inputs are sized so that a pass that turned quadratic would run for minutes
// and trip the test's timeout; the timings themselves are in the HTML benchmark.
TEST(HTMLDocument, DeepNestingIsRefused) {
    // Returns whether parsing threw, and requires any HTMLDocumentError raised to be
    // nestingTooDeep with a maximum of 4096. Another exception type escapes the lambda and fails
    // the test.
    auto isRefused = [](const std::string& html) {
        bool refused = false;
        try {
            HTMLDocument::parse(html);
        } catch (const HTMLDocumentError& error) {
            EXPECT_EQ(error.kind(), HTMLDocumentError::Kind::nestingTooDeep);
            EXPECT_EQ(error.description(), "nestingTooDeep(maximum: 4096)");
            refused = true;
        }
        return refused;
    };
    // A formatting element closed by its block's end tag is opened again for the next
    // text, inside whatever comes next: with new attributes each time, they pile up.
    std::string reopened;
    // Each round gives its b a different attribute value, so the reopened b elements are never
    // merged and keep piling up; 5000 rounds are expected to be refused.
    for (int i = 0; i < 5000; ++i) reopened += "<div><b a=" + std::to_string(i) + "></div>x";
    struct Case {
        std::string html;
        bool refused;
    };
    // Depth, not size, decides the outcome. 4096 nested divs with their end tags parse, and 4097
    // do not. Elements that close their predecessor (li, p, a), void and self-closing foreign
    // elements, and balanced repeats stay shallow however many there are. Misnesting that leaves
    // elements open is refused.
    const Case cases[] = {
        {repeat("<span>", 500000), true},
        {repeat("<div></x>", 500000), true},           // stray end tags close nothing
        {repeat("<div/>", 500000), true},              // HTML ignores the slash on its own elements
        {repeat("<div>", 4096) + repeat("</div>", 4096), false},
        {repeat("<div>", 4097), true},
        {repeat("<li>", 20000), false},
        {repeat("<p>", 20000), false},
        {repeat("<a href=x>", 20000), false},
        {"<svg>" + repeat("<g/>", 20000) + "</svg>", false},
        {repeat("<div><br><img src=x><input><!-- <div> --><script><div></script></div>", 5000), false},
        {repeat("<div><span>x</div>", 20000), false},
        {repeat("<div title='a>b'>", 4097), true},
        // Misnesting that keeps elements open although every start tag has its end tag.
        {repeat("<span><div></span>", 5000), true},
        {repeat("<span><div></span>", 8 * 1024 * 1024 / 18), true},
        {repeat("<b><div></b>", 5000), true},
        {repeat("<a><div><a>", 5000), true},
        {repeat("<x-a><x-b></x-a>", 5000), true},
        {repeat("<form><div></form>", 5000), true},
        {repeat("<div><object></div>", 5000), true},
        {repeat("<div><template></div>", 5000), true},
        {reopened, true},
        {repeat("<ul><li>a<li>b</ul><p>c<b>d</p>e</b>", 20000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 40));
        EXPECT_EQ(isRefused(c.html), c.refused);
    }
    // At exactly 4096 open divs the tree is accepted and usable: all divs are selected, and the
    // text is the single x.
    HTMLDocument deep = HTMLDocument::parse(repeat("<div>", 4096) + "x");
    EXPECT_EQ(deep.select("div").size(), 4096u);
    EXPECT_EQ(deep.text(), "x");
    // Every div holds either another div or the text, so none is :empty. No section exists, so the
    // last selector matches nothing.
    EXPECT_EQ(deep.select("div div div div div:empty").size(), 0u);
    EXPECT_EQ(deep.select("section div div div span").size(), 0u);
}

// Besides nesting, the parser caps attributes per element at 256 and limits the total tree size;
// each limit has its own error description.
TEST(HTMLDocument, BodiesThatWouldExhaustTheParserAreRefused) {
    std::string attributes = "<div";
    for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i);
    attributes += ">";
    std::string allowed = "<div";
    // allowed has exactly 256 value-less attributes, a0 to a255, the largest count accepted.
    for (int i = 0; i < 256; ++i) allowed += " a" + std::to_string(i);
    allowed += ">x</div>";
    // Formatting elements left open are re-opened by the parser before every text:
    // a small body would grow into hundreds of millions of elements.
    std::string reopened = "<div>";
    for (int i = 0; i < 1000; ++i) reopened += "<b a=" + std::to_string(i) + ">";
    // Worked size: '<div>' is 5 bytes, the b tags take 10×7 + 90×8 + 900×9 = 8890 bytes, '</div>'
    // adds 6 and the repeats 120000, so reopened is 128901 bytes.
    reopened += "</div>" + repeat("<div>x</div>", 10000);

    struct Case {
        std::string html;
        std::string expected;  // the error, or "" when it parses
    };
    // The tree limit grows with the input: 256 << 20 plus 64 per input byte, here 268435456 + 64 ×
    // 128901 = 276685120. Cutting 12 × 9800 bytes leaves 200 of the text divs, which parses.
    const Case cases[] = {
        {attributes, "tooManyAttributes(maximum: 256)"},
        {allowed, ""},
        {reopened, "treeTooLarge(maximum: " + std::to_string((256u << 20) + 64 * reopened.size()) + ")"},
        {reopened.substr(0, reopened.size() - 12 * 9800), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 40));
        std::string outcome;
        try {
            HTMLDocument::parse(c.html);
        } catch (const HTMLDocumentError& error) {
            outcome = error.description();
        }
        EXPECT_EQ(outcome, c.expected);
    }
    // A value-less attribute reads as empty but still counts as present.
    EXPECT_EQ(HTMLDocument::parse(allowed).select("div").first()->attribute("a255"), "");
    EXPECT_TRUE(HTMLDocument::parse(allowed).select("div").first()->hasAttribute("a255"));
}

// 8 MiB of empty divs: 8388608 / 11 gives 762600 sibling elements.
TEST(HTMLDocument, LargeFlatDocumentsParseAndFree) {
    std::string html = repeat("<div></div>", 8 * 1024 * 1024 / 11);
    HTMLDocument document = HTMLDocument::parse(html);
    EXPECT_EQ(document.select("div").size(), html.size() / 11);
    EXPECT_EQ(document.select("div:last-child").size(), 1u);
    // nth-child is one-based, so 762600 names the last div, the only one it matches.
    EXPECT_EQ(document.select("div:nth-child(762600)").size(), 1u);
    // Every div except the first two has two preceding div siblings, giving 762598 matches.
    EXPECT_EQ(document.select("div + div + div").size(), html.size() / 11 - 2);
}

// The parser's own consistency checks, which the system's gumbo keeps on, must not
// end the program on a fetched page: the parse fails instead, and the next works.
TEST(HTMLDocument, ParserAssertionsBecomeErrors) {
    // This body trips one of the parser's internal checks. In both parse modes it must come back
    // as unparsableMarkup instead of stopping the process.
    const std::string body = "<table><svg><desc><![CDATA[y]]> ";
    for (bool fragment : {false, true}) {
        try {
            fragment ? HTMLDocument::parseBodyFragment(body) : HTMLDocument::parse(body);
            ADD_FAILURE() << "no error";
        } catch (const HTMLDocumentError& error) {
            EXPECT_EQ(error.kind(), HTMLDocumentError::Kind::unparsableMarkup);
            EXPECT_EQ(error.description(), "unparsableMarkup");
        }
    }
    // A later parse still succeeds after a failed one.
    EXPECT_EQ(HTMLDocument::parse("<p>next</p>").text(), "next");
}
