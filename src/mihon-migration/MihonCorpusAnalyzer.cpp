/*
 * Runs the source analyzer and then the ParsedHttpSource converter over each corpus group in id
 * order, and records one entry per group. The entries are then tallied into the report's counters
 * and conversion percentage. One token vector is reused across groups: the analyzer refills it for
 * each group, and the converter reads it for that same group. So conversion must happen before the
 * next group's analysis overwrites it. Errors from either step are caught per group, so one bad
 * group does not stop the survey.
 */
#include "mihon-migration/MihonCorpusAnalyzer.h"

#include <algorithm>
#include <cstddef>

#include "mihon-migration/KotlinToken.h"
#include "mihon-migration/MihonParsedHTTPSourceConverter.h"
#include "mihon-migration/MihonSourceAnalyzer.h"
#include "platform/Error.h"

namespace karvel {

MihonCorpusReport MihonCorpusAnalyzer::analyze(const std::vector<MihonCorpusGroup>& groups,
                                               const std::optional<std::string>& revision) const {
    const MihonSourceAnalyzer analyzer;
    const MihonParsedHTTPSourceConverter converter;
    MihonCorpusReport report;
    report.revision = revision;
    report.groups.reserve(groups.size());

    // Each group's files are lexed once: the converter works on the analysis and
    // the token stream the analyzer read, which are what it would compute itself.
    std::vector<KotlinToken> tokens;
    // corpusGroupOrder returns indices sorted by canonical id, so entries come out in that order
    // while `groups` itself is not reordered.
    for (std::size_t index : corpusGroupOrder(groups)) {
        const auto& group = groups[index];
        MihonCorpusEntry entry;
        entry.id = group.id;
        entry.fileCount = static_cast<std::int64_t>(group.inputs.size());
        try {
            entry.analysis = analyzer.analyze(group.inputs, tokens);
        } catch (const Error& error) {
            entry.diagnostic = error.description();
        }
        // Conversion is tried only for analysed groups, and it uses the tokens that this group's
        // analysis just produced.
        if (entry.analysis) {
            try {
                converter.convert(*entry.analysis, tokens);
                entry.convertsToDeclarativeDefinition = true;
            } catch (const Error&) {
                // Only whether the group converts is reported.
            }
        }
        report.groups.push_back(std::move(entry));
    }

    for (const auto& entry : report.groups) {
        if (entry.convertsToDeclarativeDefinition) ++report.convertedDefinitions;
        // A failed analysis counts only toward failedAnalysis. Every other entry counts as
        // analyzed and adds to exactly one classification counter.
        if (!entry.analysis) {
            ++report.failedAnalysis;
            continue;
        }
        ++report.analyzed;
        switch (entry.analysis->classification) {
        case MihonMigrationClassification::declarativeCandidate: ++report.declarativeCandidates; break;
        case MihonMigrationClassification::assisted: ++report.assisted; break;
        case MihonMigrationClassification::manualAdapterRequired: ++report.manualAdaptersRequired; break;
        }
    }
    if (!report.groups.empty()) {
        // Divides by all entries, failed analyses included: 3 converted out of 4 groups gives 75.
        report.convertedDefinitionPercent =
            static_cast<double>(report.convertedDefinitions) / static_cast<double>(report.groups.size()) * 100.0;
    }
    return report;
}

}  // namespace karvel
