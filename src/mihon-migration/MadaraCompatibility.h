#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// How far a Madara source can be migrated without writing code.
enum class MadaraCompatibility {
    /// The baseline definition serves it as it is.
    baselineCandidate,
    /// It overrides selectors only; a selector configuration is needed.
    configurationRequired,
    manualAdapterRequired,
};

/// Why a Madara source is not a baseline candidate.
enum class MadaraCompatibilityReason {
    alternateChapterMode,
    customChapters,
    customDetails,
    customImageHandling,
    customNetworking,
    customPages,
    customSearch,
    /// Kept for decoding; a missing theme class is an error, never a reason.
    noMadaraClass,
    nonAjaxVariant,
    selectorOverride,
    unknownOverride,
};

/// The raw values are the case names; `fromRaw` matches them exactly.
std::string_view rawValue(MadaraCompatibility value) noexcept;
std::optional<MadaraCompatibility> madaraCompatibilityFromRaw(std::string_view raw) noexcept;
std::string_view rawValue(MadaraCompatibilityReason value) noexcept;
std::optional<MadaraCompatibilityReason> madaraCompatibilityReasonFromRaw(std::string_view raw) noexcept;

/// Whether the reason rules out a selector configuration: every reason but
/// `selectorOverride` and `noMadaraClass`.
bool isManual(MadaraCompatibilityReason reason) noexcept;

// Ordered by raw value text (the cases are declared in that order too).
bool operator<(MadaraCompatibilityReason a, MadaraCompatibilityReason b) noexcept;
inline bool operator>(MadaraCompatibilityReason a, MadaraCompatibilityReason b) noexcept { return b < a; }
inline bool operator<=(MadaraCompatibilityReason a, MadaraCompatibilityReason b) noexcept { return !(b < a); }
inline bool operator>=(MadaraCompatibilityReason a, MadaraCompatibilityReason b) noexcept { return !(a < b); }

}  // namespace karvel
