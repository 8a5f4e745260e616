// Parses and queries a large generated catalogue page the way the declarative engine
// does: selectors compiled once, records selected, a few fields read from each.
//
//   karvel_html_benchmark [Google Benchmark flags]

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "html/HTMLDocument.h"
#include "html/HTMLNestingScan.h"

#ifdef KARVEL_GOOGLE_BENCHMARK
#include <benchmark/benchmark.h>
#endif

using namespace karvel;

namespace {

// A MangaThemesia-style page: a catalogue of `items` cards, a details table and a
// chapter list of `chapters` rows, with the usual scripts and navigation around them.
std::string generatePage(int items, int chapters) {
    std::string page;
    // Reserves about 900 bytes per card, 500 per chapter row and 8 KiB for the fixed parts, to cut
    // down reallocation while appending.
    page.reserve(static_cast<std::size_t>(items) * 900 + static_cast<std::size_t>(chapters) * 500 + 8192);
    page += "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Catalogue &amp; more</title>"
            "<link rel=\"stylesheet\" href=\"/style.css\"><script>var ts_reader = {};\nwindow.dataLayer = [];"
            "\nfunction gtag(){dataLayer.push(arguments);}</script><style>.bs{float:left}</style></head><body>"
            "<header><nav><ul class=\"menu\"><li><a href=\"/\">Home</a></li><li><a href=\"/manga/\">Manga</a></li>"
            "</ul></nav></header><div class=\"wrapper\"><div class=\"postbody\"><div class=\"listupd\">";
    for (int i = 0; i < items; ++i) {
        std::string n = std::to_string(i);
        // Each card holds a link with href and title, an image with a placeholder src and a
        // data-src, and a .tt title. These are the parts catalogueCase reads.
        page += "<div class=\"bs\"><div class=\"bsx\"><a href=\"/manga/title-" + n + "/\" title=\"Title " + n +
                "\"><div class=\"limit\"><div class=\"ply\"></div><span class=\"type Manhwa\"></span>"
                "<img src=\"data:image/gif;base64,R0lGOD\" data-src=\"https://cdn.example/covers/" + n +
                ".jpg\" class=\"ts-post-image wp-post-image\" alt=\"Title " + n +
                "\" loading=\"lazy\"></div><div class=\"bigor\"><div class=\"tt\"> Title&nbsp;" + n +
                " </div><div class=\"adds\"><div class=\"epxs\">Chapter " + std::to_string(i % 300) +
                "</div><div class=\"rt\"><div class=\"rating\"><div class=\"numscore\">7.5</div></div></div>"
                "</div></div></a></div></div>\n";
    }
    page += "</div><div class=\"pagination\"><a class=\"page-numbers\" href=\"?page=1\">1</a>"
            "<a class=\"next page-numbers\" href=\"?page=2\">Next</a></div></div>"
            "<div class=\"bigcontent\"><div class=\"infomanga\"><div itemprop=\"image\"><img src=\"/cover.jpg\">"
            "</div></div><div class=\"entry-content\" itemprop=\"description\"><p>A long synopsis with "
            "<b>bold</b> words.</p></div><table class=\"infotable\"><tr><td>Status</td><td>Ongoing</td></tr>"
            "<tr><td>Author</td><td>A. Writer</td></tr><tr><td>Artist</td><td>B. Drawer</td></tr></table>"
            "<div class=\"eplister\" id=\"chapterlist\"><ul class=\"clstyle\">";
    // Rows are numbered from chapters down to 1, newest first. Each row holds div.chbox,
    // div.eph-num and a .chapternum inside an anchor, which chapterCase matches and reads.
    for (int i = chapters; i > 0; --i) {
        std::string n = std::to_string(i);
        page += "<li data-num=\"" + n + "\"><div class=\"chbox\"><div class=\"eph-num\"><a href=\"/title-chapter-" +
                n + "/\"><span class=\"chapternum\">Chapter " + n +
                "</span><span class=\"chapterdate\">March 3, 2024</span></a></div>"
                "<div class=\"dt\"><a href=\"#\" class=\"dload\"><i class=\"fas fa-cloud-download-alt\"></i></a>"
                "</div></div></li>\n";
    }
    page += "</ul></div></div></div><footer><p>Footer &copy; 2024</p></footer>"
            "<script>ts_reader.run({\"sources\":[{\"images\":[\"a.jpg\",\"b.jpg\"]}]});</script></body></html>";
    return page;
}

// Generated on the first call, with 3,000 cards and 3,000 chapter rows, and shared by every case
// after that.
const std::string& page() {
    static const std::string generated = generatePage(3000, 3000);
    return generated;
}

// Markup that keeps the pre-scan's model of the tree builder busy: misnested
// formatting elements around blocks, tables with implied sections and rows, selects,
// SVG with an HTML integration point, and a template.
const std::string& tagSoup() {
    // The same fragment is appended 3,000 times, so the work grows with the repeat count and not
    // with varied content.
    static const std::string generated = [] {
        std::string soup = "<!DOCTYPE html><html><body>";
        for (int i = 0; i < 3000; ++i) {
            soup += "<p><b class=\"x\"><i>bold <a href=\"#\">link<div>block</b> after</i> text</a></div>"
                    "<table><td>cell<td>cell<tr><th>head</table><select><option>one<option>two<optgroup>"
                    "<option>three</select><svg><g><foreignObject><p>inner</p></foreignObject></g></svg>"
                    "<ul><li>one<li>two<li><font color=\"red\"><em>three</ul><template><tr><td>t</template>"
                    "</font></em>\n";
        }
        soup += "</body></html>";
        return soup;
    }();
    return generated;
}

// Parsed once and shared, so the query cases time selection and reading but not parsing.
const HTMLDocument& parsedPage() {
    static const HTMLDocument document = HTMLDocument::parse(page(), "https://site.example/manga/");
    return document;
}

// Each case returns a number that depends on its work, so nothing is optimised away.
std::size_t parseCase() { return HTMLDocument::parse(page(), "https://site.example/manga/").select("*").size(); }

// The pre-scan alone, which runs before every parse.
std::size_t scanCase() {
    // Returns the deepest nesting plus the element count so that the result depends on the whole
    // scan.
    HTMLShape shape = scanHTMLShape(page(), 1024, 1024);
    return shape.deepestNesting + shape.elements;
}

std::size_t scanTagSoupCase() {
    HTMLShape shape = scanHTMLShape(tagSoup(), 1'000'000, 1024);
    return shape.deepestNesting + shape.elements;
}

std::size_t catalogueCase() {
    // The selectors are static and compiled on the first call only, so later iterations time
    // matching alone. Of the three alternatives only ".listupd .bs .bsx" occurs in the generated
    // page, where it matches the 3,000 cards.
    static const CSSSelector records = CSSSelector::compile(".utao .uta .imgu, .listupd .bs .bsx, .listo .bs .bsx");
    static const CSSSelector link = CSSSelector::compile("a");
    static const CSSSelector image = CSSSelector::compile("img");
    static const CSSSelector title = CSSSelector::compile(".tt");
    std::size_t total = 0;
    for (HTMLElement record : parsedPage().select(records)) {
        // a, img and tt are dereferenced without a check; every generated card contains a link, an
        // image and a .tt div.
        auto a = record.selectFirst(link);
        auto img = record.selectFirst(image);
        auto tt = record.selectFirst(title);
        total += a->attribute("abs:href").size() + a->attribute("title").size() + tt->text().size();
        // The first candidate attribute with a non-empty value is counted and ends the loop.
        // Generated cards set data-src but not data-lazy-src.
        for (const char* name : {"abs:data-lazy-src", "abs:data-src", "abs:data-cfsrc", "abs:src"}) {
            std::string value = img->attribute(name);
            if (!value.empty()) {
                total += value.size();
                break;
            }
        }
    }
    return total;
}

std::size_t chapterCase() {
    // #chapterlist li matches the 3,000 generated rows. The :has alternative describes the same
    // rows, since each holds div.chbox with div.eph-num, while the navigation list items hold
    // neither.
    static const CSSSelector records =
        CSSSelector::compile("div.bxcl li, div.cl li, #chapterlist li, ul li:has(div.chbox):has(div.eph-num)");
    static const CSSSelector link = CSSSelector::compile("a");
    static const CSSSelector title = CSSSelector::compile(".lch a, .chapternum, a");
    std::size_t total = 0;
    // Both selectFirst results are dereferenced without a check; every generated row has an anchor
    // and a .chapternum.
    for (HTMLElement record : parsedPage().select(records))
        total += record.selectFirst(link)->attribute("abs:href").size() + record.selectFirst(title)->text().size();
    return total;
}

std::size_t detailsCase() {
    std::size_t total = 0;
    // These selectors are passed as plain strings rather than precompiled selectors. One that
    // finds no element adds nothing to the total.
    for (const char* selector :
         {".entry-title, .ts-breadcrumb li:last-child span", ".infotable tr:contains(Author) td:last-child",
          ".infotable tr:contains(artist) td:last-child, .tsinfo .imptdt:contains(artist) i",
          ".desc, .entry-content[itemprop=description]", ".infomanga > div[itemprop=image] img, .thumb img",
          "div.gnr a, .mgen a, .seriestugenre a", "div.pagination .next, div.hpage .r"}) {
        if (auto element = parsedPage().root().selectFirst(selector)) total += element->text().size();
    }
    return total;
}

// Reads the text of the whole parsed document and returns its length.
std::size_t textCase() { return parsedPage().text().size(); }

std::size_t compileCase() {
    // Both selectors are compiled afresh on every call, which is what this case times. The sum of
    // their text lengths is the result.
    return CSSSelector::compile("div.summary-content, div.summary-heading:contains(Status) + div").text().size() +
           CSSSelector::compile("ul li:has(div.chbox):has(div.eph-num) > a[href^=https]:not(.dload)").text().size();
}

// name serves both as the Google Benchmark name and as the row label in the fallback loop.
struct Case {
    const char* name;
    std::function<std::size_t()> run;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"ParseLargePage", parseCase},   {"ScanLargePage", scanCase},         {"ScanTagSoup", scanTagSoupCase},
        {"CatalogueRecords", catalogueCase}, {"ChapterRecords", chapterCase}, {"DetailSelectors", detailsCase},
        {"DocumentText", textCase},       {"CompileSelectors", compileCase},
    };
    return all;
}

}  // namespace

#ifdef KARVEL_GOOGLE_BENCHMARK

int main(int argc, char** argv) {
    // Printing the page size first also generates the page before any benchmark starts.
    std::printf("page: %zu bytes\n", page().size());
    for (const Case& c : cases()) {
        // c is captured by reference. It is an element of the static vector from cases(), so it
        // outlives every run.
        auto* registered = benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(c.run());
            // Only the parse case reports bytes processed, which gives it a throughput figure in
            // page bytes per second.
            if (std::string_view(c.name) == "ParseLargePage")
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
        });
        registered->Unit(benchmark::kMillisecond);
    }
    // Initialize runs after registration, so command-line filters apply to the cases registered
    // above.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

int main() {
    std::printf("page: %zu bytes\n", page().size());
    for (const Case& c : cases()) {
        // The warm-up call also builds the static page, the parsed document and the compiled
        // selectors, which keeps their construction out of the timing.
        c.run();  // warm up
        int iterations = 0;
        std::size_t sink = 0;
        auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        // Keeps running until at least one second has passed and three iterations are done. The
        // printed time is the mean per iteration over all of them.
        while (elapsed < 1.0 || iterations < 3) {
            sink += c.run();
            ++iterations;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // sink accumulates every result and is printed, so each run's work is used.
        std::printf("%-20s %10.3f ms/iteration (%d iterations, %zu)\n", c.name, elapsed * 1000 / iterations,
                    iterations, sink);
    }
    return 0;
}

#endif
