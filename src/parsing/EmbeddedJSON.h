#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvel {

/// Cuts the JSON object or array that follows a marker out of a larger text, such
/// as a page that carries its data in a script. The cut is not checked to be JSON.
namespace EmbeddedJSON {

/// The bytes from the opening bracket after the first occurrence of `marker`
/// (whitespace skipped) through its matching closing bracket; nullopt when the
/// marker is empty or absent, no bracket follows, the cut is unclosed, or the cut
/// would be longer than `maximumBytes`.
std::optional<std::string> extract(std::string_view text, std::string_view marker, std::int64_t maximumBytes);

}  // namespace EmbeddedJSON

}  // namespace karvel
