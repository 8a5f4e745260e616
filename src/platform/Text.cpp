/*
 * Implements the byte-level UTF-8 helpers and the ICU-backed Unicode operations declared in
 * Text.h. trimView and appendReplacingInvalidUTF8 decode with nextCodePoint, and
 * appendEscapingControls decodes through appendReplacingInvalidUTF8. The normalization, case and
 * comparison functions first try an isASCII shortcut, then convert to ICU's UTF-16 strings and
 * back. GraphemeWalk builds its ICU break iterator only when a non-ASCII position first needs one,
 * and it remembers a failure so that setup is not tried again. Collator copies share one ICU
 * collator through a shared pointer.
 */
#include "platform/Text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/bytestream.h>
#include <unicode/edits.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace karvel::text {

namespace {

// Tab through carriage return, space and NEL are tested directly, and any other ASCII is rejected
// without calling ICU. A non-ASCII value counts only when its category is Zs, Zl or Zp.
bool isTrimmed(char32_t c) noexcept {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85) return true;
    if (c < 0x80) return false;
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Length of the UTF-8 sequence ending at `end` (exclusive).
std::size_t previousLength(std::string_view s, std::size_t end) noexcept {
    // end must be above 0. The loop steps back over at most three continuation bytes and stops at
    // index 0. Example: for 61 C3 A9 with end 3, A9 is a continuation byte, so start moves to 1,
    // where C3 stops it, and the length is 2.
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
        // The lead byte fixes the sequence length and the smallest value that form may encode.
        // Bytes 80–BF and F8–FF fail here as leads.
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
        // Example: C0 80 decodes to 0, below the minimum 0x80, so the overlong form fails; ED A0
        // 80 decodes to 0xD800, a surrogate, and fails too.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += count;
    }
    return true;
}

std::string_view trimView(std::string_view text) noexcept {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        std::size_t next = begin;
        if (!isTrimmed(nextCodePoint(text, next))) break;
        begin = next;
    }
    while (end > begin) {
        // Example: for "x" followed by C2 A0, previousLength gives 2 and the pair decodes to
        // U+00A0, which is Zs and ends exactly at end, so end drops to 1. Then "x" stops the loop
        // and the result is "x".
        std::size_t start = end - previousLength(text, end);
        std::size_t next = start;
        // A broken sequence is never space, whatever its bits would spell.
        if (!isTrimmed(nextCodePoint(text, next)) || next != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::string lowercase(std::string_view text) {
    if (isASCII(text)) return asciiLowercase(text);
    auto value = unicode(text);
    // The root locale keeps results independent of the process's default locale. The full mapping
    // can change length: U+0130 becomes "i" plus U+0307.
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
    asciiLowercaseInPlace(out);
    return out;
}

void asciiLowercaseInPlace(std::string& text) noexcept {
    for (auto& c : text) c = asciiLower(c);
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

char32_t nextCodePoint(std::string_view text, std::size_t& offset) noexcept {
    const auto lead = static_cast<unsigned char>(text[offset++]);
    if (lead < 0x80) return lead;
    // The allowed range of the second byte and the number of continuation bytes
    // (the well-formed sequences of the Unicode standard).
    unsigned char low = 0x80, high = 0xBF;
    int continuation;
    char32_t value;
    // C0 and C1 leads, which could only spell overlong forms, and leads F5 and above fall to the
    // else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2, value = lead & 0x0F;
        // E0 needs a second byte of A0–BF to rule out overlong forms, and ED needs 80–9F to rule
        // out surrogates. Likewise F0 needs 90–BF, and F4 needs 80–8F to stay at or below
        // U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        else if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3, value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        else if (lead == 0xF4) high = 0x8F;
    } else {
        return invalidCodePoint;
    }
    for (int taken = 0; taken < continuation; ++taken) {
        // A truncated sequence at the end yields invalidCodePoint, with offset left at the text's
        // size.
        if (offset >= text.size()) return invalidCodePoint;
        const auto c = static_cast<unsigned char>(text[offset]);
        // On a bad byte, offset stays on it, so only the maximal subpart is consumed and the bad
        // byte starts the next unit. Example: E2 82 41 yields invalidCodePoint after E2 82, and 41
        // then decodes as "A".
        if (c < (taken == 0 ? low : 0x80) || c > (taken == 0 ? high : 0xBF)) return invalidCodePoint;
        value = (value << 6) | (c & 0x3F);
        ++offset;
    }
    return value;
}

void appendReplacingInvalidUTF8(std::string& out, std::string_view bytes) {
    if (isASCII(bytes)) {
        out.append(bytes);
        return;
    }
    out.reserve(out.size() + bytes.size());
    // Valid runs, the whole text most of the time, are appended in one piece.
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        // A valid code point only extends the current run. An ill-formed unit flushes the run
        // before it, appends U+FFFD as EF BF BD, and starts the next run after the unit.
        if (nextCodePoint(bytes, i) != invalidCodePoint) continue;
        out.append(bytes.substr(run, start - run));
        out.append("\xEF\xBF\xBD");
        run = i;
    }
    out.append(bytes.substr(run));
}

std::string replacingInvalidUTF8(std::string_view bytes) {
    std::string out;
    appendReplacingInvalidUTF8(out, bytes);
    return out;
}

void appendControlEscape(std::string& out, char32_t control) {
    switch (control) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: break;
    }
    static constexpr char hex[] = "0123456789abcdef";
    char digits[8];
    std::size_t count = 0;
    do {
        digits[count++] = hex[control & 0xF];
        control >>= 4;
    } while (control != 0 && count < sizeof digits);
    out += "\\u{";
    while (count > 0) out += digits[--count];
    out += '}';
}

void appendEscapingControls(std::string& out, std::string_view bytes) {
    // No byte of a control character continues a multi-byte sequence, so the
    // text between two controls decodes as it would in the whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = controlCharacterLength(bytes, i);
        if (length == 0) {
            ++i;
            continue;
        }
        appendReplacingInvalidUTF8(out, bytes.substr(run, i - run));
        i += length;
        appendControlEscape(out, static_cast<unsigned char>(bytes[i - 1]));
        run = i;
    }
    appendReplacingInvalidUTF8(out, bytes.substr(run));
}

bool isNumber(char32_t c) noexcept {
    // Values above U+10FFFF, such as invalidCodePoint, are rejected before ICU sees them.
    return c <= 0x10FFFF && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool isLetterMarkOrNumber(char32_t c) noexcept {
    return c <= 0x10FFFF &&
           (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isWhiteSpace(char32_t c) noexcept { return c <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool isControlOrFormat(char32_t c) noexcept {
    if (c > 0x10FFFF) return false;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

struct GraphemeWalk::Iterator {
    UText* text = nullptr;
    std::unique_ptr<icu::BreakIterator> breaks;
    ~Iterator() {
        if (text) utext_close(text);
    }
};

GraphemeWalk::GraphemeWalk(std::string_view text) : text_(text) {}
GraphemeWalk::~GraphemeWalk() = default;

bool GraphemeWalk::ready() {
    if (iterator_) return true;
    if (failed_) return false;
    // Built in a local first: if setup fails, its destructor closes the UText, and iterator_ stays
    // empty while failed_ keeps later calls away from ICU.
    auto iterator = std::make_unique<Iterator>();
    UErrorCode status = U_ZERO_ERROR;
    iterator->text = utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
    iterator->breaks.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && iterator->breaks) iterator->breaks->setText(iterator->text, status);
    if (U_FAILURE(status) || !iterator->breaks) {
        failed_ = true;
        return false;
    }
    iterator_ = std::move(iterator);
    return true;
}

std::size_t GraphemeWalk::next(std::size_t position) {
    // ASCII followed by ASCII is always a boundary (CR LF aside, which callers
    // treat alike either way).
    const auto byte = static_cast<unsigned char>(text_[position]);
    // Example: in "e" followed by CC 81 (a combining acute), the byte after "e" is not ASCII, so
    // ICU is asked and next(0) returns 3.
    if (byte < 0x80 && (position + 1 == text_.size() || static_cast<unsigned char>(text_[position + 1]) < 0x80))
        return position + 1;
    // When ICU could not be set up, every step advances one byte.
    if (!ready()) return position + 1;
    // Break positions over a UTF-8 UText are byte offsets; DONE, past the last boundary, maps to
    // the end of the text.
    const auto end = iterator_->breaks->following(static_cast<int32_t>(position));
    return end == icu::BreakIterator::DONE ? text_.size() : static_cast<std::size_t>(end);
}

std::size_t GraphemeWalk::boundaryAtOrBefore(std::size_t position) {
    // 0, the text's size and any larger position are returned unchanged, as is every position once
    // ICU setup has failed.
    if (position == 0 || position >= text_.size() || !ready()) return position;
    if (iterator_->breaks->isBoundary(static_cast<int32_t>(position))) return position;
    const auto before = iterator_->breaks->preceding(static_cast<int32_t>(position));
    return before == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(before);
}

std::string nfc(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    auto normalized = nfcInstance().normalize(unicode(text), status);
    // On an ICU error the text is returned unnormalized.
    if (U_FAILURE(status)) return std::string(text);
    return utf8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // An ASCII text is its own NFC form, so two unequal ASCII texts cannot be equivalent.
    if (isASCII(a) && isASCII(b)) return false;
    return nfc(a) == nfc(b);
}

int compareCanonical(std::string_view a, std::string_view b) {
    // UTF-8 byte order is code point order.
    int result = (isASCII(a) && isASCII(b)) ? a.compare(b) : nfc(a).compare(nfc(b));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

std::optional<std::size_t> canonicalFindEnd(std::string_view text, std::string_view part) {
    const std::string nfcPart = nfc(part);
    // An empty or all-vanishing part finds nothing, per the header's contract.
    if (nfcPart.empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2& normalizer = nfcInstance();
    const bool normalized =
        isASCII(text) || (normalizer.isNormalizedUTF8(text, status) && U_SUCCESS(status));
    if (normalized) {
        const auto found = text.find(nfcPart);
        if (found == std::string_view::npos) return std::nullopt;
        return found + nfcPart.size();
    }
    // Search the NFC form and map the match end back into the original text.
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed);
    icu::Edits edits;
    status = U_ZERO_ERROR;
    // Edits records how each span of the source became part of composed, which is what lets a
    // composed offset map back to a source offset.
    normalizer.normalizeUTF8(0, text, sink, &edits, status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto found = composed.find(nfcPart);
    if (found == std::string::npos) return std::nullopt;
    auto iterator = edits.getFineIterator();
    // Example: text "e" CC 81 "x" (4 bytes) and part "éx" (C3 A9 78). composed is C3 A9 78, the
    // match ends at 3, and that maps back to 4 in the source.
    const auto end = iterator.sourceIndexFromDestinationIndex(static_cast<int32_t>(found + nfcPart.size()), status);
    if (U_FAILURE(status)) return std::nullopt;
    return static_cast<std::size_t>(end);
}

std::string foldDiacritics(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // NFD splits precomposed letters into base and marks, so "é" becomes "e" and U+0301, and then
    // the Mn mark is dropped.
    auto decomposed = nfd->normalize(unicode(text), status);
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        // char32At returns a whole code point, and U16_LENGTH steps over its one or two UTF-16
        // units.
        i += U16_LENGTH(c);
    }
    return utf8(kept);
}

std::size_t codePointCount(std::string_view text) noexcept {
    std::size_t count = 0;
    // Counts every byte that is not 10xxxxxx, so a stray continuation byte adds nothing and any
    // other byte begins one count.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto haystack = unicode(text);
    auto needle = unicode(part);
    // Full folding can change length: "ß" folds to "ss", so containsIgnoringCase("STRASSE",
    // "straße") is true.
    haystack.foldCase();
    needle.foldCase();
    return haystack.indexOf(needle) >= 0;
}

bool startsWith(std::string_view text, std::string_view prefix) noexcept {
    // substr clamps to the text, so a prefix longer than the text compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) noexcept {
    // The size check comes first, because text.size() - suffix.size() would otherwise wrap and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct Collator::Implementation {
    std::unique_ptr<icu::Collator> collator;
};

Collator::Collator(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale chosen = locale.empty() ? icu::Locale::getRoot() : icu::Locale(std::string(locale).c_str());
    auto implementation = std::make_shared<Implementation>();
    implementation->collator.reset(icu::Collator::createInstance(chosen, status));
    // If the named locale yields an error or no collator, the root collator is created instead.
    if (U_FAILURE(status) || !implementation->collator) {
        status = U_ZERO_ERROR;
        implementation->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // Secondary strength: base letters and accents count, letter case does not.
    implementation->collator->setStrength(icu::Collator::SECONDARY);
    // Stored as pointer to const, so copies share the one collator, which is only read after
    // construction.
    implementation_ = std::move(implementation);
}

int Collator::compare(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = implementation_->collator->compareUTF8(
        icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    // On an ICU error, byte order stands in, still reduced to -1, 0 or 1.
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

}  // namespace karvel::text
