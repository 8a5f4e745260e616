#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mihon-migration/MihonSourceInput.h"

namespace karvel::mihon {

// What the theme profilers share. A theme is a base class that extension sources
// subclass (with one variant class), and a table that sorts the members a source
// overrides into categories; each profiler supplies its names and its table, and
// keeps only its own reasons, verdicts and errors.

/// The two classes a theme's sources are built on.
struct ThemeClassNames {
    std::string_view base;
    /// Wins over `base` when a class names both.
    std::string_view variant;
};

/// The class of one source that is built on a theme, as the profilers read it.
struct ThemeClassReading {
    /// Every input's path, in NFC code point order.
    std::vector<std::string> inputPaths;
    std::string className;
    /// Whether the class names the theme's variant among its supertypes.
    bool isVariant = false;
    /// The distinct names the class overrides, in NFC code point order.
    std::vector<std::string> overrideNames;
};

/// Runs the analyzer's input checks, lexes the inputs joined in order and reads the
/// first class built on the theme; nullopt when there is none. Throws the
/// analyzer's and the lexer's errors.
std::optional<ThemeClassReading> readThemeClass(const std::vector<MihonSourceInput>& inputs, ThemeClassNames names);

/// Whether a build script assigns one of `themes` (as a string literal) to `theme`.
/// Throws the lexer's errors.
bool declaresTheme(const MihonSourceInput& buildScript, std::span<const std::string_view> themes);

/// One row of a theme's override table: member names and the reason they add
/// (none for names the theme's baseline already serves).
template <class Reason>
struct OverrideCategory {
    std::span<const std::string_view> names;
    std::optional<Reason> reason;
};

/// The reasons `overrideNames` add, each once, ordered by the reason's `<`. Each
/// name takes the reason of the first row that lists it, or `unknown` when none does.
template <class Reason>
std::vector<Reason> overrideReasons(const std::vector<std::string>& overrideNames,
                                    std::span<const OverrideCategory<Reason>> table, Reason unknown) {
    std::vector<Reason> reasons;
    for (const auto& name : overrideNames) {
        std::optional<Reason> reason = unknown;
        for (const auto& category : table) {
            if (std::find(category.names.begin(), category.names.end(), name) != category.names.end()) {
                reason = category.reason;
                break;
            }
        }
        if (reason && std::find(reasons.begin(), reasons.end(), *reason) == reasons.end()) reasons.push_back(*reason);
    }
    std::sort(reasons.begin(), reasons.end());
    return reasons;
}

/// The verdict both themes give: a manual reason needs an adapter, any other reason
/// a configuration, and no reason leaves the baseline as it is. `Compatibility` is
/// the theme's verdict enumeration.
template <class Compatibility, class Reason, class IsManual>
Compatibility themeVerdict(const std::vector<Reason>& reasons, IsManual&& isManual) {
    if (std::any_of(reasons.begin(), reasons.end(), isManual)) return Compatibility::manualAdapterRequired;
    return reasons.empty() ? Compatibility::baselineCandidate : Compatibility::configurationRequired;
}

/// The profile of a theme class: its reasons (the variant's own reason added), the
/// verdict they give and whether the baseline serves it. `Profile` is the theme's
/// profile record; `isManual(Reason)` is found beside `Reason`.
template <class Profile, class Reason>
Profile themeProfile(ThemeClassReading reading, ThemeClassNames names, std::span<const OverrideCategory<Reason>> table,
                     Reason unknown, Reason variantReason) {
    auto reasons = overrideReasons<Reason>(reading.overrideNames, table, unknown);
    if (reading.isVariant) {
        reasons.push_back(variantReason);
        std::sort(reasons.begin(), reasons.end());
    }
    using Compatibility = decltype(Profile::compatibility);
    Profile profile;
    profile.inputPaths = std::move(reading.inputPaths);
    profile.className = std::move(reading.className);
    profile.supertype = std::string(reading.isVariant ? names.variant : names.base);
    profile.overrideNames = std::move(reading.overrideNames);
    profile.compatibility = themeVerdict<Compatibility>(reasons, [](Reason reason) { return isManual(reason); });
    profile.reasons = std::move(reasons);
    profile.canGenerateBaselineDefinition = profile.compatibility == Compatibility::baselineCandidate;
    return profile;
}

/// Adds one verdict to a corpus record's three verdict counts.
template <class Corpus, class Compatibility>
void countVerdict(Corpus& corpus, Compatibility verdict) {
    switch (verdict) {
    case Compatibility::baselineCandidate: ++corpus.baselineCandidates; break;
    case Compatibility::configurationRequired: ++corpus.configurationRequired; break;
    case Compatibility::manualAdapterRequired: ++corpus.manualAdaptersRequired; break;
    }
}

}  // namespace karvel::mihon
