#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MadaraCompatibility.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// What the Madara profiler found in one source: its theme class, the members it
/// overrides, and how far it can be migrated.
struct MadaraSourceProfile {
    /// Every input's path, sorted.
    std::vector<std::string> inputPaths;
    /// The theme class; always present in a profile the profiler made.
    std::optional<std::string> className;
    /// "Madara" or "MadaraNoAjax"; always present in a profile the profiler made.
    std::optional<std::string> supertype;
    /// Distinct, sorted.
    std::vector<std::string> overrideNames;
    MadaraCompatibility compatibility = MadaraCompatibility::manualAdapterRequired;
    /// Distinct, ordered by raw value.
    std::vector<MadaraCompatibilityReason> reasons;
    /// True exactly for `baselineCandidate`.
    bool canGenerateBaselineDefinition = false;

    bool operator==(const MadaraSourceProfile&) const = default;

    static MadaraSourceProfile fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
