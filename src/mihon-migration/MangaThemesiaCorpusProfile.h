#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MangaThemesiaSourceProfile.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// One group of a MangaThemesia corpus: its profile, or why there is none.
struct MangaThemesiaCorpusEntry {
    std::string id;
    /// The number of the group's inputs, profiled or not.
    std::int64_t fileCount = 0;
    std::optional<MangaThemesiaSourceProfile> profile;
    /// The description of the error that stopped the profile.
    std::optional<std::string> diagnostic;

    bool operator==(const MangaThemesiaCorpusEntry&) const = default;

    static MangaThemesiaCorpusEntry fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

/// The profiles of a corpus of MangaThemesia extensions and how they add up.
struct MangaThemesiaCorpusProfile {
    /// The caller's revision text, unchanged.
    std::optional<std::string> revision;
    /// One per group, in the order of the groups sorted by id.
    std::vector<MangaThemesiaCorpusEntry> entries;
    std::int64_t analyzed = 0;
    std::int64_t failedAnalysis = 0;
    std::int64_t baselineCandidates = 0;
    std::int64_t configurationRequired = 0;
    std::int64_t manualAdaptersRequired = 0;

    bool operator==(const MangaThemesiaCorpusProfile&) const = default;

    static MangaThemesiaCorpusProfile fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
