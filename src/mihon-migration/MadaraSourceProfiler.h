#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mihon-migration/MadaraCorpusProfile.h"
#include "mihon-migration/MadaraSourceProfile.h"
#include "mihon-migration/MihonCorpusGroup.h"
#include "mihon-migration/MihonSourceInput.h"

namespace karvel {

/// Judges how far Mihon sources built on the Madara site theme can be migrated,
/// from the names of the theme members they override. Does no I/O.
class MadaraSourceProfiler {
public:
    /// The theme's base class and its variant without the AJAX chapter list.
    static constexpr std::string_view themeClass = "Madara";
    static constexpr std::string_view noAjaxClass = "MadaraNoAjax";

    /// The profile of the first class, in input order, built on Madara or
    /// MadaraNoAjax. Throws the analyzer's and the lexer's errors, or
    /// `MadaraProfilerError` when there is no such class.
    MadaraSourceProfile profile(const std::vector<MihonSourceInput>& inputs) const;
    /// Every group's profile, groups sorted by id; the first group that fails ends
    /// the whole corpus with its error. Build scripts are not read.
    MadaraCorpusProfile profileCorpus(const std::vector<MihonCorpusGroup>& groups,
                                      const std::optional<std::string>& revision) const;
    /// Whether a build script assigns "madara" or "madaralegacy" to `theme`.
    /// Throws the lexer's errors.
    static bool isMadaraBuildManifest(const MihonSourceInput& buildScript);
};

}  // namespace karvel
