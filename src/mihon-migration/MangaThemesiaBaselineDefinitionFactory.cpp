#include "mihon-migration/MangaThemesiaBaselineDefinitionFactory.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mihon-migration/MangaThemesiaBaselineError.h"
#include "mihon-migration/ThemeBaselineDrafting.h"

namespace karvel {

namespace {

using mihon::attributeRule;
using mihon::attributesRule;
using mihon::pathRule;

// The theme's lazy-loading images keep their address in one of these, in this order.
constexpr std::array<std::string_view, 4> imageAttributes = {"abs:data-lazy-src", "abs:data-src", "abs:data-cfsrc",
                                                             "abs:src"};

/// The theme's manga directory, filtered by title; paging follows its next link,
/// as the directory's page size differs from site to site.
SearchOperationDefinition searchOperation(const std::string& base) {
    SearchOperationDefinition search;
    search.endpoint.url = base + "/manga/";
    search.endpoint.query = {{"title", "{query}"}, {"page", "{page}"}};
    search.format = DocumentFormat::html;
    search.records = ".utao .uta .imgu, .listupd .bs .bsx, .listo .bs .bsx";
    search.nextPage = "div.pagination .next, div.hpage .r";
    search.manga.id = attributeRule("a", "abs:href");
    search.manga.title = attributeRule("a", "title");
    search.manga.coverURL = attributesRule("img", imageAttributes);
    return search;
}

MangaOperationDefinition mangaOperation() {
    MangaOperationDefinition manga =
        mihon::themeMangaOperation("div.bigcontent, div.animefull, div.main-info, div.postbody");
    auto& mapping = manga.manga;
    mapping.title = pathRule(".entry-title, .ts-breadcrumb li:last-child span");
    mapping.authors = pathRule(".infotable tr:contains(Author) td:last-child, .tsinfo .imptdt:contains(Author) i");
    mapping.artists = pathRule(".infotable tr:contains(artist) td:last-child, .tsinfo .imptdt:contains(artist) i");
    mapping.description = pathRule(".desc, .entry-content[itemprop=description]");
    mapping.coverURL = attributesRule(".infomanga > div[itemprop=image] img, .thumb img", imageAttributes);
    mapping.tags = pathRule("div.gnr a, .mgen a, .seriestugenre a");
    return manga;
}

PagesOperationDefinition pagesOperation() {
    PagesOperationDefinition pages = mihon::themePagesOperation("div#readerarea img", imageAttributes);
    // Readers that draw their images by script carry the list in the script's
    // argument; each element is the address itself, hence the empty path.
    pages.scriptFallback = ScriptJSONPages{.marker = "ts_reader.run(",
                                           .records = "sources.0.images",
                                           .imageURL = pathRule("")};
    return pages;
}

}  // namespace

MihonConversionDraft MangaThemesiaBaselineDefinitionFactory::make(const std::string& name,
                                                                  const std::string& language,
                                                                  const URL& baseURL) const {
    return mihon::themeBaselineDraft<MangaThemesiaBaselineError>(name, language, baseURL, [&](const std::string& base) {
        DeclarativeSourceDefinition definition;
        // Schema 6: the reader-script fallback of the pages needs it.
        definition.schemaVersion = 6;
        definition.search = searchOperation(base);
        definition.manga = mangaOperation();
        definition.chapters = mihon::themeChaptersOperation(
            "div.bxcl li, div.cl li, #chapterlist li, ul li:has(div.chbox):has(div.eph-num)",
            attributeRule("a", "abs:href"), pathRule(".lch a, .chapternum, a"), language);
        definition.pages = pagesOperation();
        return definition;
    });
}

}  // namespace karvel
