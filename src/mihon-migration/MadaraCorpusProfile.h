#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MadaraSourceProfile.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// The profiles of a corpus of Madara extensions and how their verdicts add up.
struct MadaraCorpusProfile {
    /// The caller's revision text, unchanged.
    std::optional<std::string> revision;
    /// One per group, in the order of the groups sorted by id.
    std::vector<MadaraSourceProfile> profiles;
    std::int64_t baselineCandidates = 0;
    std::int64_t configurationRequired = 0;
    std::int64_t manualAdaptersRequired = 0;

    bool operator==(const MadaraCorpusProfile&) const = default;

    static MadaraCorpusProfile fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
