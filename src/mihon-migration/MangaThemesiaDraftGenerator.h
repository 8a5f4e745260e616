#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MangaThemesiaDraftReport.h"
#include "mihon-migration/MihonCorpusGroup.h"

namespace karvel {

/// Turns a corpus of MangaThemesia extensions into baseline drafts in one pass:
/// each baseline candidate's build script gives the site's name, language and
/// address. Does no I/O.
class MangaThemesiaDraftGenerator {
public:
    /// One entry per group, groups sorted by id, each with its draft or the reason
    /// there is none. Never throws for a group's sake.
    MangaThemesiaDraftReport generate(const std::vector<MihonCorpusGroup>& groups,
                                      const std::optional<std::string>& revision) const;

    /// The diagnostics that are no error's description.
    static constexpr const char* overriddenBaseline = "baseline behavior is overridden";
    static constexpr const char* missingBuildManifest = "build manifest is unavailable";
};

}  // namespace karvel
