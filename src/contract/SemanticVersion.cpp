/*
 * Parses, prints and JSON-codes MAJOR.MINOR.PATCH versions. parse drops leading hyphens and
 * everything from the next hyphen on, splits what is left on dots, and requires exactly three
 * components, each read by parseComponent. fromJSON reads a string field and rejects the field
 * when parse gives nullopt, while toJSON writes the description text.
 */
#include "contract/SemanticVersion.h"

#include "platform/JSONDecoding.h"

#include <limits>

namespace karvel {

namespace {

// One component: an optional single "+", then one or more ASCII digits, within
// signed 64 bits. Leading zeros are allowed.
std::optional<std::int64_t> parseComponent(std::string_view piece) {
    // Only one leading "+" is skipped, so "+3" reads as 3, while "+" alone becomes empty and
    // fails, and "++3" fails on its second "+" in the digit test.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    constexpr auto maximum = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Checks before multiplying that value * 10 + digit cannot pass the signed 64-bit maximum,
        // so "9223372036854775807" is accepted and "9223372036854775808" fails on its last digit.
        if (value > (maximum - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    // Leading hyphens are skipped, so "-1.2.3" reads as 1.2.3; empty text or text made only of
    // hyphens finds no start and fails.
    const auto start = text.find_first_not_of('-');
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view core = text.substr(start);
    // Whatever follows the first hyphen after the core is a pre-release suffix.
    if (const auto hyphen = core.find('-'); hyphen != std::string_view::npos) {
        core = core.substr(0, hyphen);
    }

    std::int64_t components[3];
    std::size_t count = 0;
    std::size_t begin = 0;
    while (true) {
        const auto dot = core.find('.', begin);
        // With no dot left, npos as the length takes the rest of the core; an empty piece, as in
        // "1..2" or "1.2.", fails in parseComponent.
        const auto piece = core.substr(begin, dot == std::string_view::npos ? dot : dot - begin);
        if (count == 3) return std::nullopt;
        const auto value = parseComponent(piece);
        if (!value) return std::nullopt;
        components[count++] = *value;
        if (dot == std::string_view::npos) break;
        begin = dot + 1;
    }
    // Too few components also fail: "1.2" ends the loop with a count of 2.
    if (count != 3) return std::nullopt;
    return SemanticVersion(components[0], components[1], components[2]);
}

// Prints each component with to_string, so "01.002.3" parses and then prints as "1.2.3".
std::string SemanticVersion::description() const {
    std::string text = std::to_string(major);
    text += '.';
    text += std::to_string(minor);
    text += '.';
    text += std::to_string(patch);
    return text;
}

SemanticVersion SemanticVersion::fromJSON(const JSONField& field) {
    const auto text = field.string();
    if (auto version = parse(text)) return *version;
    field.fail("Expected semantic version in MAJOR.MINOR.PATCH form");
}

JSONValue SemanticVersion::toJSON() const { return JSONValue(description()); }

}  // namespace karvel
