/*
 * Classifies a Madara extension source by the members its theme class overrides. profile finds the
 * class built on Madara or MadaraNoAjax with readThemeClass. It then hands the reading to
 * themeProfile with the override table, unknownOverride and nonAjaxVariant. profileCorpus profiles
 * each group in corpusGroupOrder and tallies each verdict into the corpus counts.
 * isMadaraBuildManifest checks a build script against the theme names accepted there.
 */
#include "mihon-migration/MadaraSourceProfiler.h"

#include <array>
#include <string_view>

#include "mihon-migration/MadaraProfilerError.h"
#include "mihon-migration/ThemeSourceProfiling.h"

namespace karvel {

namespace {

using Reason = MadaraCompatibilityReason;
using Category = mihon::OverrideCategory<Reason>;

// The base class and the variant class; readThemeClass accepts either as supertype.
constexpr mihon::ThemeClassNames themeClasses{.base = MadaraSourceProfiler::themeClass,
                                               .variant = MadaraSourceProfiler::noAjaxClass};
// Theme names a build script may declare for the source to count as Madara.
constexpr std::array<std::string_view, 2> buildScriptThemes = {"madara", "madaralegacy"};

// Members the baseline definition already serves, or that only carry the
// source's identity.
constexpr std::array<std::string_view, 9> ignoredNames = {
    "chapterDateFormat", "filterNonMangaItems", "genreConditionFilterOptions", "genreDirectory", "mangaSubString",
    "name", "lang", "baseUrl", "supportsLatest"};
// Overriding these gives selectorOverride, which isManual does not count as manual.
constexpr std::array<std::string_view, 17> selectorNames = {
    "altNameSelector", "archiveSelector", "archiveUrlSelector", "chapterDateSelector", "chapterListSelector",
    "chapterUrlSelector", "mangaDetailsSelectorArtist", "mangaDetailsSelectorAuthor",
    "mangaDetailsSelectorDescription", "mangaDetailsSelectorGenre", "mangaDetailsSelectorStatus",
    "mangaDetailsSelectorTag", "mangaDetailsSelectorThumbnail", "mangaDetailsSelectorTitle", "pageListParseSelector",
    "searchCardSelector", "seriesTypeSelector"};
constexpr std::array<std::string_view, 1> chapterModeNames = {"chapterMode"};
// Overriding any of these gives customNetworking, which isManual counts as manual.
constexpr std::array<std::string_view, 6> networkingNames = {"client",      "headers", "headersBuilder",
                                                             "interceptor", "network", "rateLimit"};
constexpr std::array<std::string_view, 6> searchNames = {"fetchSearchManga", "getSearchMangaList", "parseArchive",
                                                         "parseSearchCards", "searchMangaParse",
                                                         "searchMangaRequest"};
constexpr std::array<std::string_view, 5> detailsNames = {"fetchMangaDetails", "getMangaByUrl", "mangaDetailsParse",
                                                          "mangaDetailsRequest", "parseDetails"};
constexpr std::array<std::string_view, 6> chaptersNames = {"chapterFromElement", "chapterListParse",
                                                           "chapterListRequest", "fetchChapterList",
                                                           "fetchChapters",      "parseChapterList"};
constexpr std::array<std::string_view, 4> pagesNames = {"fetchPageList", "pageListParse", "pageListRequest",
                                                        "parsePages"};
constexpr std::array<std::string_view, 3> imageNames = {"imageFromElement", "imageRequest", "processThumbnail"};

// Looked up in this order; the first row that lists a name decides.
const std::array<Category, 9> overrideTable = {{
    {ignoredNames, std::nullopt},
    {selectorNames, Reason::selectorOverride},
    {chapterModeNames, Reason::alternateChapterMode},
    {networkingNames, Reason::customNetworking},
    {searchNames, Reason::customSearch},
    {detailsNames, Reason::customDetails},
    {chaptersNames, Reason::customChapters},
    {pagesNames, Reason::customPages},
    {imageNames, Reason::customImageHandling},
}};

}  // namespace

// Throws before any profiling when no input holds a class on either theme class.
MadaraSourceProfile MadaraSourceProfiler::profile(const std::vector<MihonSourceInput>& inputs) const {
    auto reading = mihon::readThemeClass(inputs, themeClasses);
    if (!reading) throw MadaraProfilerError::noMadaraClass();

    return mihon::themeProfile<MadaraSourceProfile>(std::move(*reading), themeClasses,
                                                    std::span<const Category>(overrideTable), Reason::unknownOverride,
                                                    Reason::nonAjaxVariant);
}

// The revision is copied unchanged. An error from any group's profile stops the whole corpus.
MadaraCorpusProfile MadaraSourceProfiler::profileCorpus(const std::vector<MihonCorpusGroup>& groups,
                                                        const std::optional<std::string>& revision) const {
    MadaraCorpusProfile corpus;
    corpus.revision = revision;
    corpus.profiles.reserve(groups.size());
    // Groups are visited in the order corpusGroupOrder returns, which fixes the order of profiles.
    for (std::size_t index : corpusGroupOrder(groups)) {
        // this-> is needed because the new local variable named profile is already in scope in its
        // own initializer and would hide the member function.
        auto profile = this->profile(groups[index].inputs);
        mihon::countVerdict(corpus, profile.compatibility);
        corpus.profiles.push_back(std::move(profile));
    }
    return corpus;
}

// Static, because it reads only the build script and no profiler state.
bool MadaraSourceProfiler::isMadaraBuildManifest(const MihonSourceInput& buildScript) {
    return mihon::declaresTheme(buildScript, buildScriptThemes);
}

}  // namespace karvel
