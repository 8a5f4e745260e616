#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace karvel {

/// A content warning a source declares.
enum class ContentDescriptor {
    violence,
    gore,
    nudity,
    sexualContent,
    strongLanguage,
    drugs,
    horror,
    matureThemes,
};

inline constexpr std::array<ContentDescriptor, 8> allContentDescriptors = {
    ContentDescriptor::violence,
    ContentDescriptor::gore,
    ContentDescriptor::nudity,
    ContentDescriptor::sexualContent,
    ContentDescriptor::strongLanguage,
    ContentDescriptor::drugs,
    ContentDescriptor::horror,
    ContentDescriptor::matureThemes};

/// The raw value: the case name.
std::string_view rawValue(ContentDescriptor value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for anything else.
std::optional<ContentDescriptor> contentDescriptorFromRaw(std::string_view raw) noexcept;

}  // namespace karvel
