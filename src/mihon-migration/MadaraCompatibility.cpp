/*
 * Maps both compatibility enums to and from their raw text. Each table is indexed by the
 * enumerator's underlying value, so each table must list its names in declaration order. The file
 * also decides which reasons rule out a configuration and orders reasons by raw text.
 */
#include "mihon-migration/MadaraCompatibility.h"

#include <array>
#include <cstddef>

namespace karvel {

namespace {

// The index is the enumerator value: baselineCandidate is 0, configurationRequired is 1,
// manualAdapterRequired is 2.
constexpr std::array<std::string_view, 3> compatibilityRawValues = {
    "baselineCandidate",
    "configurationRequired",
    "manualAdapterRequired",
};

// Alphabetical and in declaration order, so an index comparison and a text comparison give the
// same result.
constexpr std::array<std::string_view, 11> reasonRawValues = {
    "alternateChapterMode",
    "customChapters",
    "customDetails",
    "customImageHandling",
    "customNetworking",
    "customPages",
    "customSearch",
    "noMadaraClass",
    "nonAjaxVariant",
    "selectorOverride",
    "unknownOverride",
};

// Linear, exact search: text with a different letter case or with surrounding spaces yields
// nullopt.
template <class E, std::size_t N>
std::optional<E> fromRaw(const std::array<std::string_view, N>& rawValues, std::string_view raw) noexcept {
    for (std::size_t i = 0; i < N; ++i) {
        if (rawValues[i] == raw) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view rawValue(MadaraCompatibility value) noexcept {
    return compatibilityRawValues[static_cast<std::size_t>(value)];
}

std::optional<MadaraCompatibility> madaraCompatibilityFromRaw(std::string_view raw) noexcept {
    return fromRaw<MadaraCompatibility>(compatibilityRawValues, raw);
}

std::string_view rawValue(MadaraCompatibilityReason value) noexcept {
    return reasonRawValues[static_cast<std::size_t>(value)];
}

std::optional<MadaraCompatibilityReason> madaraCompatibilityReasonFromRaw(std::string_view raw) noexcept {
    return fromRaw<MadaraCompatibilityReason>(reasonRawValues, raw);
}

// For example, customSearch gives true, while selectorOverride gives false.
bool isManual(MadaraCompatibilityReason reason) noexcept {
    return reason != MadaraCompatibilityReason::selectorOverride && reason != MadaraCompatibilityReason::noMadaraClass;
}

// Compares the names as text, so customChapters sorts before customDetails.
bool operator<(MadaraCompatibilityReason a, MadaraCompatibilityReason b) noexcept { return rawValue(a) < rawValue(b); }

}  // namespace karvel
