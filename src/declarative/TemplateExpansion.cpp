#include "declarative/TemplateExpansion.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "contract/SourceError.h"

namespace karvel {

namespace {

const char hexDigits[] = "0123456789ABCDEF";

bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameCharacter(char c) { return isASCIILetter(c) || (c >= '0' && c <= '9') || c == '_'; }

void appendEncodedByte(std::string& out, unsigned char byte) {
    out += '%';
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 15];
}

std::string encodeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        bool keep = c == '-' || c == '.' || c == '_' || c == '~' ||
                    (c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0);
        if (keep) out.append(text.data() + start, static_cast<std::size_t>(i - start));
        else
            for (int32_t k = start; k < i; ++k) appendEncodedByte(out, bytes[k]);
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
        if (text[i] != '{' || i + 1 >= text.size() || !isASCIILetter(text[i + 1])) continue;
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
        if (value == values.end()) throw SourceError::parseFailed("Missing template value: " + std::string(it->name));
        out.replace(it->begin, it->end - it->begin, encode ? encodeValue(value->second) : value->second);
    }
    return out;
}

std::string percentEncodeUnreserved(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isASCIILetter(static_cast<char>(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
            c == '~')
            out += static_cast<char>(c);
        else
            appendEncodedByte(out, c);
    }
    return out;
}

}  // namespace karvel
