#pragma once

#include <string>
#include <vector>

#include "mihon-migration/MangaThemesiaCompatibility.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// What the MangaThemesia profiler found in one source: its theme class, the
/// members it overrides, and how far it can be migrated.
struct MangaThemesiaSourceProfile {
    /// Every input's path, sorted.
    std::vector<std::string> inputPaths;
    std::string className;
    /// "MangaThemesia" or "MangaThemesiaAlt".
    std::string supertype;
    /// Distinct, sorted.
    std::vector<std::string> overrideNames;
    MangaThemesiaCompatibility compatibility = MangaThemesiaCompatibility::manualAdapterRequired;
    /// Distinct, ordered by raw value.
    std::vector<MangaThemesiaCompatibilityReason> reasons;
    /// True exactly for `baselineCandidate`.
    bool canGenerateBaselineDefinition = false;

    bool operator==(const MangaThemesiaSourceProfile&) const = default;

    static MangaThemesiaSourceProfile fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
