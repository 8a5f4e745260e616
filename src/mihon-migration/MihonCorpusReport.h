#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MihonCorpusEntry.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The survey of a whole extension repository.
struct MihonCorpusReport {
    /// The caller's revision text, unchanged.
    std::optional<std::string> revision;
    /// One entry per group, in group identifier order.
    std::vector<MihonCorpusEntry> groups;
    std::int64_t analyzed = 0;
    std::int64_t failedAnalysis = 0;
    std::int64_t declarativeCandidates = 0;
    std::int64_t assisted = 0;
    std::int64_t manualAdaptersRequired = 0;
    std::int64_t convertedDefinitions = 0;
    /// `convertedDefinitions` over all entries, times 100; 0 without entries.
    double convertedDefinitionPercent = 0;

    bool operator==(const MihonCorpusReport&) const = default;

    static MihonCorpusReport fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
