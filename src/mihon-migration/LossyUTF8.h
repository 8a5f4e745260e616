#pragma once

#include <string>
#include <string_view>

namespace karvel::mihon {

/// Appends `bytes` to `out` as UTF-8, each ill-formed subsequence (maximal subpart,
/// as ICU's converters do) replaced by U+FFFD. Lexed token texts are cut from raw
/// bytes, and a cut may split or hold broken sequences.
void appendLossyUTF8(std::string& out, std::string_view bytes);

/// `bytes` decoded as `appendLossyUTF8` does.
inline std::string lossyUTF8(std::string_view bytes) {
    std::string out;
    appendLossyUTF8(out, bytes);
    return out;
}

}  // namespace karvel::mihon
