/*
 * Builds a batch report by counting classifications, and converts it to and from JSON. summarizing
 * takes the analyses by value, tallies them, computes the declarative share, and then moves them
 * into the report. fromJSON instead reads the counts and the percentage as stored, without
 * recomputing them from the analyses.
 */
#include "mihon-migration/MihonMigrationBatchReport.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MihonMigrationBatchReport MihonMigrationBatchReport::summarizing(std::vector<MihonSourceAnalysis> analyses) {
    MihonMigrationBatchReport report;
    // Each analysis adds to exactly one of the three counters, so their sum equals the number of
    // analyses.
    for (const auto& analysis : analyses) {
        switch (analysis.classification) {
        case MihonMigrationClassification::declarativeCandidate: ++report.declarativeCandidates; break;
        case MihonMigrationClassification::assisted: ++report.assisted; break;
        case MihonMigrationClassification::manualAdapterRequired: ++report.manualAdaptersRequired; break;
        }
    }
    // Guards the division: with no analyses, the percentage stays at its default of 0.
    if (!analyses.empty()) {
        // Divided first, then scaled: 1 of 3 gives 33.33333333333333.
        report.declarativeCandidatePercent =
            static_cast<double>(report.declarativeCandidates) / static_cast<double>(analyses.size()) * 100;
    }
    // Moved only after counting, because the loop and the size in the division both read the
    // parameter.
    report.analyses = std::move(analyses);
    return report;
}

MihonMigrationBatchReport MihonMigrationBatchReport::fromJSON(const JSONField& field) {
    MihonMigrationBatchReport report;
    // Analyses are decoded in stored order, and the counters below are not rechecked against them.
    report.analyses = field["analyses"].list<MihonSourceAnalysis>(
        [](const JSONField& element) { return MihonSourceAnalysis::fromJSON(element); });
    report.declarativeCandidates = field["declarativeCandidates"].integer();
    report.assisted = field["assisted"].integer();
    report.manualAdaptersRequired = field["manualAdaptersRequired"].integer();
    report.declarativeCandidatePercent = field["declarativeCandidatePercent"].number();
    return report;
}

JSONValue MihonMigrationBatchReport::toJSON() const {
    return JSONValue::object({
        {"analyses", encodeList(analyses)},
        {"declarativeCandidates", declarativeCandidates},
        {"assisted", assisted},
        {"manualAdaptersRequired", manualAdaptersRequired},
        {"declarativeCandidatePercent", declarativeCandidatePercent},
    });
}

}  // namespace karvel
