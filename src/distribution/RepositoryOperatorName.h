#pragma once

#include <cstddef>
#include <string_view>

namespace karvel {

/// The longest operator name, in UTF-8 bytes.
inline constexpr std::size_t maximumRepositoryOperatorNameBytes = 128;

/// Whether a repository operator's name may be shown to the user as it is: not
/// empty, nothing that trimming would remove at either end (Unicode white space
/// and line breaks), at most 128 UTF-8 bytes, and no control or format
/// character (Cc, Cf), which could hide or reorder what the user reads.
bool isValidRepositoryOperatorName(std::string_view name) noexcept;

}  // namespace karvel
