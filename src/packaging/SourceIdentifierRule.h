#pragma once

#include <cstddef>
#include <string_view>

namespace karvel {

/// The longest source identifier, in UTF-8 bytes.
inline constexpr std::size_t maximumSourceIdentifierBytes = 128;

/// Whether the whole text matches "^[a-z0-9]+(?:[.-][a-z0-9]+)*$": groups of
/// lower-case letters and digits joined by single "." or "-". Length is not tested.
bool matchesSourceIdentifierPattern(std::string_view identifier) noexcept;

}  // namespace karvel
