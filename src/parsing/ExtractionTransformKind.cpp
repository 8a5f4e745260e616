/*
 * Maps transform kinds to raw names through one table indexed by the enumerator's value. The
 * table's order must match the enumeration's, and a new case needs the array size, the table and
 * the enum extended together.
 */
#include "parsing/ExtractionTransformKind.h"

#include <array>
#include <cstddef>

namespace karvel {

namespace {
// In declaration order of the enumeration.
constexpr std::array<std::string_view, 14> rawValues = {
    "trim",  "lowercase", "uppercase",     "prefix",   "suffix", "replaceLiteral", "split",
    "join",  "first",     "last",          "extractNumber", "mapValue", "mapAny", "stripHTML"};
}  // namespace

std::string_view rawValue(ExtractionTransformKind value) noexcept {
    // Indexing assumes value is one of the 14 declared enumerators.
    return rawValues[static_cast<std::size_t>(value)];
}

std::optional<ExtractionTransformKind> extractionTransformKindFromRaw(std::string_view raw) noexcept {
    // A linear scan with exact byte comparison; the first matching slot gives the enumerator.
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<ExtractionTransformKind>(i);
    }
    return std::nullopt;
}

}  // namespace karvel
