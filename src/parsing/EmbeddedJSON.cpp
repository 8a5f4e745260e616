/*
 * Cuts a bracketed JSON value out of text by walking grapheme clusters, not bytes. It finds the
 * marker canonically, skips whitespace clusters, then tracks bracket depth and string state until
 * the matching bracket closes. Because clusters are walked, a bracket fused with combining marks
 * never counts as structure.
 */
#include "parsing/EmbeddedJSON.h"

#include "platform/Text.h"

namespace karvel {

std::optional<std::string> EmbeddedJSON::extract(std::string_view text, std::string_view marker,
                                                 std::int64_t maximumBytes) {
    if (marker.empty()) return std::nullopt;
    const auto afterMarker = text::canonicalFindEnd(text, marker);
    if (!afterMarker) return std::nullopt;

    text::GraphemeWalk walk(text);
    // A match that ends inside a cluster leaves that cluster to the walk, which
    // then finds no bracket there.
    std::size_t position = walk.boundaryAtOrBefore(*afterMarker);
    while (position < text.size()) {
        const auto end = walk.next(position);
        std::size_t first = position;
        if (!text::isWhiteSpace(text::nextCodePoint(text, first))) break;
        position = end;
    }
    if (position >= text.size()) return std::nullopt;
    const char opening = text[position];
    // The opening bracket must be a cluster on its own, so a "{" followed by a combining mark is
    // refused.
    if ((opening != '{' && opening != '[') || walk.next(position) != position + 1) return std::nullopt;

    const std::size_t start = position;
    std::int64_t depth = 0;
    bool inString = false;
    bool escaped = false;
    while (position < text.size()) {
        const auto end = walk.next(position);
        // The budget counts bytes from the opening bracket through the current cluster. For "{}"
        // with maximumBytes 1, the "{" gives 1 and passes, but the "}" gives 2, so the result is
        // nullopt.
        if (static_cast<std::int64_t>(end - start) > maximumBytes) return std::nullopt;
        // Only single-byte clusters can be one of the characters that matter.
        const char c = end == position + 1 ? text[position] : '\0';
        if (inString) {
            // Escape state keeps \" from ending a string, and brackets inside strings do not
            // change the depth.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // Only the count matters here: the closing bracket that would bring the depth back to
            // 0 ends the cut, and end includes that bracket.
            if (depth == 1) return std::string(text.substr(start, end - start));
            --depth;
        }
        position = end;
    }
    return std::nullopt;
}

}  // namespace karvel
