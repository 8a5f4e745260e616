/*
 * Maps each content descriptor to its raw text by indexing a table with the enum value, and maps
 * text back by scanning that table.
 */
#include "contract/ContentDescriptor.h"

#include <array>

namespace karvel {

namespace {
// Entry order must match the enum declaration, because the enum's integer value is used as the
// index in both directions.
constexpr std::array<std::string_view, 8> rawValues = {
    "violence",
    "gore",
    "nudity",
    "sexualContent",
    "strongLanguage",
    "drugs",
    "horror",
    "matureThemes"};
}  // namespace

std::string_view rawValue(ContentDescriptor value) noexcept {
    return rawValues[static_cast<std::size_t>(value)];
}

std::optional<ContentDescriptor> contentDescriptorFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<ContentDescriptor>(i);
    }
    return std::nullopt;
}

}  // namespace karvel
