/*
 * Builds the declarative source definition for a site on the Madara theme. make passes the name,
 * language and base URL to themeBaselineDraft together with a builder that receives the base text.
 * The builder fills in search through the theme's admin-ajax endpoint and manga details through
 * the theme's selectors. Chapters and pages come from the shared theme helpers. Wherever the
 * configuration holds a selector, it replaces the matching default below.
 */
#include "mihon-migration/MadaraBaselineDefinitionFactory.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "mihon-migration/MadaraBaselineError.h"
#include "mihon-migration/ThemeBaselineDrafting.h"

namespace karvel {

namespace {

using mihon::attributeRule;
using mihon::attributesRule;
using mihon::pathRule;

// The theme's lazy-loading images keep their address in one of these, in this order.
constexpr std::array<std::string_view, 3> imageAttributes = {"abs:data-src", "abs:data-lazy-src", "abs:src"};

// These defaults apply only when the configuration leaves the matching selector absent.
const char* const defaultAlternativeTitles = ".post-content_item:contains(Alt) .summary-content";
const char* const defaultDescription =
    "div.description-summary, div.summary_content div.post-content_item > h5 + div, "
    "div.summary_content div.manga-excerpt";
const char* const defaultStatus = "div.summary-content, div.summary-heading:contains(Status) + div";
const char* const defaultPageImages = ".reading-content img";

/// The theme's AJAX archive search; the two meta-query items keep novels and other
/// non-manga post types out of the results.
std::map<std::string, std::string> searchForm(bool filtersNonMangaItems) {
    // The braced values stay in the form as placeholder text. posts_per_page comes from
    // searchPageSize, the same constant that sets search.pageSize, so the form and the definition
    // always agree (25).
    std::map<std::string, std::string> form = {
        {"action", "madara_load_more"},
        {"page", "{pageIndex}"},
        {"template", "madara-core/content/content-archive"},
        {"vars[paged]", "1"},
        {"vars[template]", "archive"},
        {"vars[posts_per_page]", std::to_string(MadaraBaselineDefinitionFactory::searchPageSize)},
        {"vars[post_type]", "wp-manga"},
        {"vars[post_status]", "publish"},
        {"vars[manga_archives_item_layout]", "big_thumbnail"},
        {"vars[s]", "{query}"},
    };
    // When the flag is false, both meta-query items are left out, and search results may then
    // include non-manga post types.
    if (filtersNonMangaItems) {
        form.emplace("vars[meta_query][0][key]", "_wp_manga_chapter_type");
        form.emplace("vars[meta_query][0][value]", "manga");
    }
    return form;
}

// Search posts to the base text with "/wp-admin/admin-ajax.php" appended and reads the reply as
// HTML.
SearchOperationDefinition searchOperation(const std::string& base, bool filtersNonMangaItems) {
    SearchOperationDefinition search;
    search.endpoint.url = base + "/wp-admin/admin-ajax.php";
    search.endpoint.method = HTTPMethod::post;
    search.endpoint.headers = {{"X-Requested-With", "XMLHttpRequest"}};
    search.endpoint.form = searchForm(filtersNonMangaItems);
    search.format = DocumentFormat::html;
    // A record is any element that matches one of the three comma-separated selectors.
    search.records = "div.page-item-detail, .manga__item, .c-tabs-item__content";
    search.pageSize = MadaraBaselineDefinitionFactory::searchPageSize;
    // The manga id is the absolute href of the title link.
    search.manga.id = attributeRule(".post-title a", "abs:href");
    search.manga.title = pathRule(".post-title a");
    // The cover is read through the three lazy-loading image attributes, in the order listed
    // above.
    search.manga.coverURL = attributesRule(".item-summary img", imageAttributes);
    return search;
}

// Starts from the shared theme manga operation scoped to .site-content, then overwrites its
// mapping fields.
MangaOperationDefinition mangaOperation(const MadaraSelectorConfiguration& configuration) {
    MangaOperationDefinition manga = mihon::themeMangaOperation(".site-content");
    auto& mapping = manga.manga;
    mapping.title = pathRule(".post-title h1");
    mapping.alternativeTitles = pathRule(configuration.alternativeTitles.value_or(defaultAlternativeTitles));
    mapping.authors = pathRule(".author-content a");
    mapping.artists = pathRule(".artist-content a");
    mapping.description = pathRule(configuration.description.value_or(defaultDescription));
    mapping.coverURL = attributesRule(".summary_image img", imageAttributes);
    mapping.status = pathRule(configuration.status.value_or(defaultStatus));
    mapping.tags = pathRule(".genres-content a");
    return manga;
}

}  // namespace

// Errors come from themeBaselineDraft, which checks the site facts before the builder runs.
MihonConversionDraft MadaraBaselineDefinitionFactory::make(const std::string& name, const std::string& language,
                                                           const URL& baseURL,
                                                           const MadaraSelectorConfiguration& configuration) const {
    return mihon::themeBaselineDraft<MadaraBaselineError>(name, language, baseURL, [&](const std::string& base) {
        DeclarativeSourceDefinition definition;
        // Schema 4: the search page size needs it.
        definition.schemaVersion = 4;
        definition.search = searchOperation(base, configuration.filtersNonMangaItems);
        definition.manga = mangaOperation(configuration);
        // Chapter ids use the raw href, not the abs: form that the search id uses.
        definition.chapters = mihon::themeChaptersOperation(".wp-manga-chapter", attributeRule("a", "href"),
                                                            pathRule("a"), language);
        definition.pages = mihon::themePagesOperation(configuration.pageImages.value_or(defaultPageImages),
                                                      imageAttributes);
        return definition;
    });
}

}  // namespace karvel
