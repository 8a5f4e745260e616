/*
 * Runs the MangaThemesia pipeline for each corpus group: profile the sources, require a baseline
 * candidate and a build script, parse the script's metadata, then build the baseline definition
 * from it. A failure in any step is caught and recorded as that entry's diagnostic, so generate
 * walks every group and only tallies candidates and drafts.
 */
#include "mihon-migration/MangaThemesiaDraftGenerator.h"

#include <exception>

#include "mihon-migration/KeiyoushiBuildManifestParser.h"
#include "mihon-migration/MangaThemesiaBaselineDefinitionFactory.h"
#include "mihon-migration/MangaThemesiaSourceProfiler.h"
#include "platform/Error.h"

namespace karvel {

namespace {

/// The entry of one group: `compatibility` once the profile stands, then the draft
/// or the diagnostic of the step that stopped it.
MangaThemesiaDraftEntry draftEntry(const MihonCorpusGroup& group) {
    MangaThemesiaDraftEntry entry;
    entry.id = group.id;
    try {
        const auto profile = MangaThemesiaSourceProfiler().profile(group.inputs);
        entry.compatibility = profile.compatibility;
        // canGenerateBaselineDefinition holds exactly for baseline candidates, so
        // configuration-required and manual sources stop here with the fixed overriddenBaseline
        // text.
        if (!profile.canGenerateBaselineDefinition) {
            entry.diagnostic = MangaThemesiaDraftGenerator::overriddenBaseline;
            return entry;
        }
        if (!group.buildManifest) {
            entry.diagnostic = MangaThemesiaDraftGenerator::missingBuildManifest;
            return entry;
        }
        auto metadata = KeiyoushiBuildManifestParser().parse(*group.buildManifest);
        auto draft = MangaThemesiaBaselineDefinitionFactory().make(metadata.name, metadata.language, metadata.baseURL);
        entry.generated = MangaThemesiaGeneratedDraft{.metadata = std::move(metadata), .draft = std::move(draft)};
    } catch (const std::exception& error) {
        // Profiler, parser and factory errors all land here; compatibility stays set if profiling
        // had already succeeded.
        entry.diagnostic = describeError(error);
    }
    return entry;
}

}  // namespace

MangaThemesiaDraftReport MangaThemesiaDraftGenerator::generate(const std::vector<MihonCorpusGroup>& groups,
                                                               const std::optional<std::string>& revision) const {
    MangaThemesiaDraftReport report;
    report.revision = revision;
    report.entries.reserve(groups.size());
    // corpusGroupOrder yields group indices sorted by id, so entries come out in id order whatever
    // the input order.
    for (std::size_t index : corpusGroupOrder(groups)) {
        auto entry = draftEntry(groups[index]);
        if (entry.compatibility == MangaThemesiaCompatibility::baselineCandidate) ++report.baselineCandidates;
        if (entry.generated) ++report.generatedDrafts;
        report.entries.push_back(std::move(entry));
    }
    // Every generated entry is a baseline candidate, so the difference counts candidates stopped
    // by a missing script, its parsing or the factory: 7 candidates and 5 drafts give 2.
    report.failedGeneration = report.baselineCandidates - report.generatedDrafts;
    return report;
}

}  // namespace karvel
