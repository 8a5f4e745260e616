/*
 * Maps each MangaThemesia compatibility reason to its raw text and back, decides which reasons
 * still allow a configuration-only migration, and orders reasons by that text. The table is
 * indexed by the enumerator's integer value, so its entries must stay in the enum's declaration
 * order.
 */
#include "mihon-migration/MangaThemesiaCompatibility.h"

#include <array>
#include <cstddef>

namespace karvel {

namespace {

constexpr std::array<std::string_view, 11> reasonRawValues = {
    "alternateVariant",
    "customChapters",
    "customDetails",
    "customImageHandling",
    "customNetworking",
    "customPages",
    "customPreferences",
    "customSearch",
    "routingOverride",
    "selectorOverride",
    "unknownOverride",
};

}  // namespace

std::string_view rawValue(MangaThemesiaCompatibilityReason value) noexcept {
    // Indexed by the underlying value: routingOverride, the ninth case, reads index 8 and yields
    // "routingOverride".
    return reasonRawValues[static_cast<std::size_t>(value)];
}

std::optional<MangaThemesiaCompatibilityReason> mangaThemesiaCompatibilityReasonFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < reasonRawValues.size(); ++i) {
        if (reasonRawValues[i] == raw) return static_cast<MangaThemesiaCompatibilityReason>(i);
    }
    return std::nullopt;
}

bool isManual(MangaThemesiaCompatibilityReason reason) noexcept {
    return reason != MangaThemesiaCompatibilityReason::routingOverride &&
           reason != MangaThemesiaCompatibilityReason::selectorOverride;
}

bool operator<(MangaThemesiaCompatibilityReason a, MangaThemesiaCompatibilityReason b) noexcept {
    return rawValue(a) < rawValue(b);
}

}  // namespace karvel
