/*
 * Judges how far a MangaThemesia source can be migrated by sorting the names of the theme members
 * its class overrides into categories. profile reads a class built on MangaThemesia or its
 * variant, then hands that class and the override table to the shared theme profiling, which turns
 * the category hits into reasons and a verdict. profileCorpus runs profile over every group in id
 * order, turning each group's error into a diagnostic and tallying the verdicts. Build scripts are
 * recognized separately, by the theme they declare.
 */
#include "mihon-migration/MangaThemesiaSourceProfiler.h"

#include <array>
#include <exception>
#include <string_view>

#include "mihon-migration/MangaThemesiaProfilerError.h"
#include "mihon-migration/ThemeSourceProfiling.h"
#include "platform/Error.h"

namespace karvel {

namespace {

using Reason = MangaThemesiaCompatibilityReason;
using Category = mihon::OverrideCategory<Reason>;

// The two supertypes the profiler accepts; profile also passes alternateVariant, the reason
// reserved for sources on the variant.
constexpr mihon::ThemeClassNames themeClasses{.base = MangaThemesiaSourceProfiler::themeClass,
                                               .variant = MangaThemesiaSourceProfiler::alternativeClass};
// The theme value a build script must declare to count as a MangaThemesia extension.
constexpr std::array<std::string_view, 1> buildScriptThemes = {"mangathemesia"};

// Members the baseline definition already serves, or that only carry the
// source's identity.
constexpr std::array<std::string_view, 10> ignoredNames = {
    "altNamePrefix", "baseUrl", "dateFormat",         "datePattern",   "hasProjectPage",
    "lang",          "name",    "projectPageString", "sendViewCount", "supportsLatest"};
// Overrides that only replace a selector; isManual excludes selectorOverride, so they allow a
// configuration-only migration.
constexpr std::array<std::string_view, 14> selectorNames = {
    "chapterListSelector",         "pageSelector",          "searchMangaNextPageSelector",
    "searchMangaSelector",         "seriesAltNameSelector", "seriesArtistSelector",
    "seriesAuthorSelector",        "seriesDescriptionSelector", "seriesDetailsSelector",
    "seriesGenreSelector",         "seriesStatusSelector",  "seriesThumbnailSelector",
    "seriesTitleSelector",         "seriesTypeSelector"};
// URL-building overrides; like selectors, isManual excludes routingOverride, so they need
// configuration only.
constexpr std::array<std::string_view, 3> routingNames = {"getChapterUrl", "getMangaUrl", "mangaUrlDirectory"};
// Changes to the HTTP client or headers; customNetworking counts as manual under isManual.
constexpr std::array<std::string_view, 8> networkingNames = {
    "acceptHeaderInterceptor", "client", "configureClient", "configureHeaders",
    "headers",                 "headersBuilder", "interceptor", "network"};
constexpr std::array<std::string_view, 4> searchNames = {"getSearchMangaList", "searchMangaFromElement",
                                                         "searchMangaParse", "searchMangaUrl"};
constexpr std::array<std::string_view, 4> detailsNames = {"getMangaByUrl", "getMangaDetails", "mangaDetailsParse",
                                                          "parseStatus"};
constexpr std::array<std::string_view, 4> chaptersNames = {"chapterFromElement", "chapterListParse",
                                                           "fetchChapterList", "parseChapterDate"};
constexpr std::array<std::string_view, 2> pagesNames = {"getPageList", "pageListParse"};
constexpr std::array<std::string_view, 2> imageNames = {"imageRequest", "imgAttr"};
constexpr std::array<std::string_view, 3> preferencesNames = {"getFilterList", "setupPreferenceScreen",
                                                              "supportsFilterFetching"};

// Looked up in this order; the first row that lists a name decides.
const std::array<Category, 10> overrideTable = {{
    {ignoredNames, std::nullopt},
    {selectorNames, Reason::selectorOverride},
    {routingNames, Reason::routingOverride},
    {networkingNames, Reason::customNetworking},
    {searchNames, Reason::customSearch},
    {detailsNames, Reason::customDetails},
    {chaptersNames, Reason::customChapters},
    {pagesNames, Reason::customPages},
    {imageNames, Reason::customImageHandling},
    {preferencesNames, Reason::customPreferences},
}};

}  // namespace

MangaThemesiaSourceProfile MangaThemesiaSourceProfiler::profile(const std::vector<MihonSourceInput>& inputs) const {
    // readThemeClass looks for a class on either supertype; an empty result means no input has
    // one, which is the profiler's only error of its own.
    auto reading = mihon::readThemeClass(inputs, themeClasses);
    if (!reading) throw MangaThemesiaProfilerError::noMangaThemesiaClass();

    // The table is searched row by row, so a name matching no row becomes unknownOverride, which
    // isManual counts as manual. For example, overriding name and searchMangaSelector: name hits
    // the ignored row and adds nothing, while searchMangaSelector adds selectorOverride.
    return mihon::themeProfile<MangaThemesiaSourceProfile>(std::move(*reading), themeClasses,
                                                           std::span<const Category>(overrideTable),
                                                           Reason::unknownOverride, Reason::alternateVariant);
}

MangaThemesiaCorpusProfile MangaThemesiaSourceProfiler::profileCorpus(const std::vector<MihonCorpusGroup>& groups,
                                                                      const std::optional<std::string>& revision) const {
    MangaThemesiaCorpusProfile corpus;
    corpus.revision = revision;
    corpus.entries.reserve(groups.size());
    for (std::size_t index : corpusGroupOrder(groups)) {
        const auto& group = groups[index];
        MangaThemesiaCorpusEntry entry;
        entry.id = group.id;
        // fileCount is set before profiling, so a group that fails still reports how many inputs
        // it had.
        entry.fileCount = static_cast<std::int64_t>(group.inputs.size());
        try {
            entry.profile = profile(group.inputs);
        } catch (const std::exception& error) {
            entry.diagnostic = describeError(error);
        }
        // Exactly one of analyzed and failedAnalysis rises per group, so their sum equals the
        // number of groups: 12 groups with 3 throwing give 9 and 3.
        if (!entry.profile) {
            ++corpus.failedAnalysis;
        } else {
            ++corpus.analyzed;
            // Only analyzed groups reach the verdict counters, which countVerdict updates from the
            // profile's compatibility.
            mihon::countVerdict(corpus, entry.profile->compatibility);
        }
        corpus.entries.push_back(std::move(entry));
    }
    return corpus;
}

bool MangaThemesiaSourceProfiler::isMangaThemesiaBuildManifest(const MihonSourceInput& buildScript) {
    // A static check that does not depend on profile; the build script is checked against the
    // single mangathemesia theme value.
    return mihon::declaresTheme(buildScript, buildScriptThemes);
}

}  // namespace karvel
