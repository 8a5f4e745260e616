#include "platform/Text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace karvel::text {

namespace {

// Decodes one UTF-8 scalar at `i` (assumed well formed enough to advance); returns
// U+FFFD and one byte for a broken sequence.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) noexcept {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        length = 1;
        return c;
    }
    int count = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (count == 0 || i + count > s.size()) {
        length = 1;
        return 0xFFFD;
    }
    char32_t value = c & (0xFF >> (count + 1));
    for (int k = 1; k < count; ++k) value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    length = static_cast<std::size_t>(count);
    return value;
}

bool isTrimmed(char32_t c) noexcept {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85) return true;
    if (c < 0x80) return false;
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Length of the UTF-8 sequence ending at `end` (exclusive).
std::size_t previousLength(std::string_view s, std::size_t end) noexcept {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    return end - start;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isASCII(std::string_view text) noexcept {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

const icu::Normalizer2& nfcInstance() {
    UErrorCode status = U_ZERO_ERROR;
    return *icu::Normalizer2::getNFCInstance(status);
}

}  // namespace

bool isValidUTF8(std::string_view bytes) noexcept {
    std::size_t i = 0, n = bytes.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t count;
        char32_t minimum;
        char32_t value;
        if ((c & 0xE0) == 0xC0) count = 2, minimum = 0x80, value = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) count = 3, minimum = 0x800, value = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) count = 4, minimum = 0x10000, value = c & 0x07;
        else return false;
        if (i + count > n) return false;
        for (std::size_t k = 1; k < count; ++k) {
            auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = (value << 6) | (d & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += count;
    }
    return true;
}

std::string_view trimView(std::string_view text) noexcept {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        std::size_t length;
        if (!isTrimmed(decodeAt(text, begin, length))) break;
        begin += length;
    }
    while (end > begin) {
        std::size_t length = previousLength(text, end);
        std::size_t ignored;
        if (!isTrimmed(decodeAt(text, end - length, ignored))) break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::string lowercase(std::string_view text) {
    if (isASCII(text)) return asciiLowercase(text);
    auto value = unicode(text);
    value.toLower(icu::Locale::getRoot());
    return utf8(value);
}

std::string uppercase(std::string_view text) {
    auto value = unicode(text);
    value.toUpper(icu::Locale::getRoot());
    return utf8(value);
}

std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string nfc(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    auto normalized = nfcInstance().normalize(unicode(text), status);
    if (U_FAILURE(status)) return std::string(text);
    return utf8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isASCII(a) && isASCII(b)) return false;
    return nfc(a) == nfc(b);
}

int compareCanonical(std::string_view a, std::string_view b) {
    // UTF-8 byte order is code point order.
    int result = (isASCII(a) && isASCII(b)) ? a.compare(b) : nfc(a).compare(nfc(b));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

std::string foldDiacritics(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    auto decomposed = nfd->normalize(unicode(text), status);
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i += U16_LENGTH(c);
    }
    return utf8(kept);
}

std::size_t codePointCount(std::string_view text) noexcept {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto haystack = unicode(text);
    auto needle = unicode(part);
    haystack.foldCase();
    needle.foldCase();
    return haystack.indexOf(needle) >= 0;
}

bool startsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) noexcept {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace karvel::text
