#pragma once

#include <string>
#include <string_view>

namespace karvel {

/// Appends one line of a signing transcript: the value's UTF-8 byte count, ":"
/// and the value, after a line feed unless it is the first line. Counting
/// bytes, not characters, keeps the layout unambiguous for any text.
inline void appendTranscriptLine(std::string& transcript, std::string_view value) {
    if (!transcript.empty()) transcript += '\n';
    transcript += std::to_string(value.size());
    transcript += ':';
    transcript += value;
}

}  // namespace karvel
