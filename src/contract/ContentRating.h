#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// The age rating of a source's content.
enum class ContentRating { everyone, teen, mature, adult, unknown };

/// The raw value: the case name.
std::string_view rawValue(ContentRating value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for anything else.
std::optional<ContentRating> contentRatingFromRaw(std::string_view raw) noexcept;

}  // namespace karvel
