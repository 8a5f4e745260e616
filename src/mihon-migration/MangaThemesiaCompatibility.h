#pragma once

#include <optional>
#include <string_view>

#include "mihon-migration/MadaraCompatibility.h"

namespace karvel {

/// How far a MangaThemesia source can be migrated without writing code: the same
/// three verdicts, with the same raw values, as for Madara. `configurationRequired`
/// here means selector or routing overrides only.
using MangaThemesiaCompatibility = MadaraCompatibility;

/// Why a MangaThemesia source is not a baseline candidate.
enum class MangaThemesiaCompatibilityReason {
    alternateVariant,
    customChapters,
    customDetails,
    customImageHandling,
    customNetworking,
    customPages,
    customPreferences,
    customSearch,
    routingOverride,
    selectorOverride,
    unknownOverride,
};

/// The raw values are the case names; `fromRaw` matches them exactly.
std::string_view rawValue(MangaThemesiaCompatibilityReason value) noexcept;
std::optional<MangaThemesiaCompatibilityReason> mangaThemesiaCompatibilityReasonFromRaw(std::string_view raw) noexcept;

/// Whether the reason rules out a configuration: every reason but
/// `routingOverride` and `selectorOverride`.
bool isManual(MangaThemesiaCompatibilityReason reason) noexcept;

// Ordered by raw value text (the cases are declared in that order too).
bool operator<(MangaThemesiaCompatibilityReason a, MangaThemesiaCompatibilityReason b) noexcept;
inline bool operator>(MangaThemesiaCompatibilityReason a, MangaThemesiaCompatibilityReason b) noexcept {
    return b < a;
}
inline bool operator<=(MangaThemesiaCompatibilityReason a, MangaThemesiaCompatibilityReason b) noexcept {
    return !(b < a);
}
inline bool operator>=(MangaThemesiaCompatibilityReason a, MangaThemesiaCompatibilityReason b) noexcept {
    return !(a < b);
}

}  // namespace karvel
