#pragma once

#include <cstdint>
#include <vector>

#include "mihon-migration/MihonSourceAnalysis.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The classification counts over several extensions.
struct MihonMigrationBatchReport {
    /// One per extension, in input order.
    std::vector<MihonSourceAnalysis> analyses;
    std::int64_t declarativeCandidates = 0;
    std::int64_t assisted = 0;
    std::int64_t manualAdaptersRequired = 0;
    /// declarativeCandidates / analyses × 100; 0 without analyses.
    double declarativeCandidatePercent = 0;

    bool operator==(const MihonMigrationBatchReport&) const = default;

    /// Counts the analyses' classifications.
    static MihonMigrationBatchReport summarizing(std::vector<MihonSourceAnalysis> analyses);

    static MihonMigrationBatchReport fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
