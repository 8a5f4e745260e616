/*
 * Turns one corpus group into a conversion draft for one of two themes, throwing
 * `draftUnavailable` when none can be made. Madara goes through the profiler, the build-script
 * parser, an optional selector parser and the factory; MangaThemesia goes through the draft
 * generator.
 */
#include "cli/ThemeDrafts.h"

#include <optional>
#include <utility>

#include "cli/CLIError.h"
#include "mihon-migration/KeiyoushiBuildManifestParser.h"
#include "mihon-migration/MadaraBaselineDefinitionFactory.h"
#include "mihon-migration/MadaraSelectorConfigurationParser.h"
#include "mihon-migration/MadaraSourceProfiler.h"
#include "mihon-migration/MangaThemesiaDraftGenerator.h"

namespace karvel::cli {

MihonConversionDraft makeMadaraDraft(const MihonCorpusGroup& group) {
    const auto profile = MadaraSourceProfiler().profile(group.inputs);
    // Checked before the build script, so a group needing a manual adapter is refused even when it
    // has no script.
    if (profile.compatibility == MadaraCompatibility::manualAdapterRequired) throw CLIError::draftUnavailable();
    // The corpus walk only keeps extensions with a build script, but a group may
    // come from elsewhere.
    if (!group.buildManifest) throw CLIError::draftUnavailable();
    const auto metadata = KeiyoushiBuildManifestParser().parse(*group.buildManifest);
    // Only `configurationRequired` reads selectors from the Kotlin inputs. Any other compatibility
    // that got this far uses the standard configuration.
    const auto configuration = profile.compatibility == MadaraCompatibility::configurationRequired
                                   ? MadaraSelectorConfigurationParser().parse(group.inputs)
                                   : MadaraSelectorConfiguration::standard();
    return MadaraBaselineDefinitionFactory().make(metadata.name, metadata.language, metadata.baseURL, configuration);
}

MangaThemesiaGeneratedDraft makeMangaThemesiaDraft(const MihonCorpusGroup& group) {
    // The generator runs over a one-group list with no revision, so the first entry it reports is
    // taken as this group's.
    auto report = MangaThemesiaDraftGenerator().generate({group}, std::nullopt);
    if (report.entries.empty()) throw CLIError::draftUnavailable();
    auto& entry = report.entries.front();
    // `entry` refers into the local report, which is not used again, so its diagnostic and draft
    // can be moved out.
    if (!entry.generated) throw CLIError::draftUnavailable(std::move(entry.diagnostic));
    return std::move(*entry.generated);
}

}  // namespace karvel::cli
