/*
 * Fills "{name}" placeholders of a template from a map of values, optionally percent-encoding each
 * inserted value, and percent-encodes plain text byte by byte. Placeholders are found in one scan
 * of the original text and replaced from the last one back, so the stored offsets stay valid and
 * inserted text is never scanned.
 */
#include "declarative/TemplateExpansion.h"

#include <vector>

#include "contract/SourceError.h"
#include "platform/Text.h"

namespace karvel {

namespace {

const char hexDigits[] = "0123456789ABCDEF";

bool isNameCharacter(char c) { return text::isASCIIAlphanumeric(c) || c == '_'; }

// Writes two upper-case hex digits per byte; e.g. a space (0x20) becomes "%20".
void appendEncodedByte(std::string& out, unsigned char byte) {
    out += '%';
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 15];
}

std::string encodeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The loop decides per code point but encodes per byte. A character that is not kept is
    // written as each of its bytes encoded, so "é" stays as it is while a space becomes "%20".
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = text::nextCodePoint(text, i);
        const bool keep = c == '-' || c == '.' || c == '_' || c == '~' || text::isLetterMarkOrNumber(c);
        if (keep) out.append(text.substr(start, i - start));
        else
            for (std::size_t k = start; k < i; ++k) appendEncodedByte(out, static_cast<unsigned char>(text[k]));
    }
    return out;
}

struct Placeholder {
    std::size_t begin, end;  // the braces included
    std::string_view name;
};

std::vector<Placeholder> findPlaceholders(std::string_view text) {
    std::vector<Placeholder> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A brace not followed by an ASCII letter, or a name not closed by "}", stays as literal
        // text; e.g. "{1}" and "{a b}" are left unchanged.
        if (text[i] != '{' || i + 1 >= text.size() || !text::isASCIILetter(text[i + 1])) continue;
        std::size_t j = i + 2;
        while (j < text.size() && isNameCharacter(text[j])) ++j;
        if (j < text.size() && text[j] == '}') {
            found.push_back({i, j + 1, text.substr(i + 1, j - i - 1)});
            i = j;
        }
    }
    return found;
}

}  // namespace

std::string expandTemplate(std::string_view text, const std::map<std::string, std::string>& values, bool encode) {
    auto placeholders = findPlaceholders(text);
    if (placeholders.empty()) return std::string(text);
    std::string out(text);
    for (auto it = placeholders.rbegin(); it != placeholders.rend(); ++it) {
        auto value = values.find(std::string(it->name));
        // Any missing name throws, even when other placeholders could be filled, so no partial
        // result is returned.
        if (value == values.end()) throw SourceError::parseFailed("Missing template value: " + std::string(it->name));
        out.replace(it->begin, it->end - it->begin, encode ? encodeValue(value->second) : value->second);
    }
    return out;
}

std::string percentEncodeUnreserved(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unlike encodeValue, non-ASCII letters are encoded too, because each byte is tested on its
    // own.
    for (unsigned char c : text) {
        if (text::isASCIIAlphanumeric(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
            appendEncodedByte(out, c);
    }
    return out;
}

}  // namespace karvel
