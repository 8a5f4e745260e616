#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mihon-migration/MangaThemesiaCorpusProfile.h"
#include "mihon-migration/MangaThemesiaSourceProfile.h"
#include "mihon-migration/MihonCorpusGroup.h"
#include "mihon-migration/MihonSourceInput.h"

namespace karvel {

/// Judges how far Mihon sources built on the MangaThemesia site theme can be
/// migrated, from the names of the theme members they override. Does no I/O.
class MangaThemesiaSourceProfiler {
public:
    /// The theme's base class and its alternative variant.
    static constexpr std::string_view themeClass = "MangaThemesia";
    static constexpr std::string_view alternativeClass = "MangaThemesiaAlt";

    /// The profile of the first class, in input order, built on MangaThemesia or
    /// MangaThemesiaAlt. Throws the analyzer's and the lexer's errors, or
    /// `MangaThemesiaProfilerError` when there is no such class.
    MangaThemesiaSourceProfile profile(const std::vector<MihonSourceInput>& inputs) const;
    /// One entry per group, groups sorted by id; a group that cannot be profiled
    /// gets its error's description instead of a profile. Never throws for a
    /// group's sake; build scripts are not read.
    MangaThemesiaCorpusProfile profileCorpus(const std::vector<MihonCorpusGroup>& groups,
                                             const std::optional<std::string>& revision) const;
    /// Whether a build script assigns "mangathemesia" to `theme`. Throws the
    /// lexer's errors.
    static bool isMangaThemesiaBuildManifest(const MihonSourceInput& buildScript);
};

}  // namespace karvel
