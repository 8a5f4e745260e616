/*
 * Converts content ratings to raw text by indexing a table with the enum value, and parses raw
 * text by scanning the same table.
 */
#include "contract/ContentRating.h"

#include <array>

namespace karvel {

namespace {
// Entry order mirrors the enum, so reordering either one breaks both conversions.
constexpr std::array<std::string_view, 5> rawValues = {
    "everyone",
    "teen",
    "mature",
    "adult",
    "unknown"};
}  // namespace

std::string_view rawValue(ContentRating value) noexcept {
    return rawValues[static_cast<std::size_t>(value)];
}

std::optional<ContentRating> contentRatingFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<ContentRating>(i);
    }
    return std::nullopt;
}

}  // namespace karvel
