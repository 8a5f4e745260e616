#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace karvel::text {

// ---- ASCII, byte by byte ----

constexpr bool isASCIILetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isASCIIDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isASCIIAlphanumeric(char c) noexcept { return isASCIILetter(c) || isASCIIDigit(c); }
constexpr char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

/// Whether every byte is below 0x80; the fast path of every Unicode-aware helper,
/// so it reads eight bytes at a time.
inline bool isASCII(std::string_view text) noexcept {
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & 0x8080808080808080u) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

/// ASCII-only lower-casing (A–Z), other bytes untouched.
std::string asciiLowercase(std::string_view text);
void asciiLowercaseInPlace(std::string& text) noexcept;
/// Equal bytes once A–Z are lower-cased.
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) noexcept;

// ---- Walking UTF-8 ----

/// What `nextCodePoint` yields for an ill-formed subsequence.
inline constexpr char32_t invalidCodePoint = 0xFFFFFFFF;

/// The scalar at `offset`, with `offset` moved past it. An ill-formed
/// subsequence (its maximal subpart, as ICU's converters count it) is stepped
/// over as one unit and yields `invalidCodePoint`. `offset` must be before the end.
char32_t nextCodePoint(std::string_view text, std::size_t& offset) noexcept;

/// Appends `bytes` to `out` as UTF-8, each ill-formed subsequence (maximal
/// subpart) replaced by U+FFFD. The one lossy decoder of the program.
void appendReplacingInvalidUTF8(std::string& out, std::string_view bytes);
/// `bytes` decoded as `appendReplacingInvalidUTF8` does.
std::string replacingInvalidUTF8(std::string_view bytes);

// ---- Control characters ----

/// The length in bytes of the control character (Unicode category Cc: a C0
/// control, DEL, or a C1 control written as C2 80 to C2 9F) that starts at
/// `offset`, or 0 when none starts there. The character is the value of its last
/// byte. Looks at bytes only, so it serves for text that may not be UTF-8.
constexpr std::size_t controlCharacterLength(std::string_view bytes, std::size_t offset) noexcept {
    const auto c = static_cast<unsigned char>(bytes[offset]);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c != 0xC2 || offset + 1 >= bytes.size()) return 0;
    const auto next = static_cast<unsigned char>(bytes[offset + 1]);
    return next >= 0x80 && next <= 0x9F ? 2 : 0;
}

/// Appends the backslash form of a control character that texts are described
/// with: \n, \t, \r, any other as \u{1b} (lower-case hexadecimal, no leading zeros).
void appendControlEscape(std::string& out, char32_t control);

/// Appends `bytes` as `appendReplacingInvalidUTF8` does, with every control
/// character in its backslash form (`appendControlEscape`): what a printed line
/// holds of outside text, so that it stays one line and cannot steer a terminal.
/// Backslashes and quotes are left alone, so text without control characters is
/// appended byte for byte.
void appendEscapingControls(std::string& out, std::string_view bytes);

/// Unicode general category N (Nd, Nl, No).
bool isNumber(char32_t c) noexcept;
/// Unicode general categories L, M or N.
bool isLetterMarkOrNumber(char32_t c) noexcept;
/// The Unicode White_Space property.
bool isWhiteSpace(char32_t c) noexcept;
/// Unicode general categories Cc (controls) and Cf (format characters).
bool isControlOrFormat(char32_t c) noexcept;

/// Extended grapheme clusters of a UTF-8 text. The walk holds a view: the text
/// must outlive it. A run of ASCII never asks the Unicode library, so plain
/// text costs no more than a byte loop.
class GraphemeWalk {
public:
    explicit GraphemeWalk(std::string_view text);
    ~GraphemeWalk();
    GraphemeWalk(const GraphemeWalk&) = delete;
    GraphemeWalk& operator=(const GraphemeWalk&) = delete;

    /// The end of the cluster that starts at `position` (before the end).
    std::size_t next(std::size_t position);
    /// `position` itself when it is a boundary, else the boundary before it.
    std::size_t boundaryAtOrBefore(std::size_t position);

private:
    struct Iterator;
    bool ready();

    std::string_view text_;
    std::unique_ptr<Iterator> iterator_;
    bool failed_ = false;
};

// ---- Unicode text ----

/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
/// values above U+10FFFF).
bool isValidUTF8(std::string_view bytes) noexcept;

/// Removes white space and line breaks at both ends: U+0009–000D, U+0085 and the
/// Unicode categories Zs, Zl and Zp.
std::string trim(std::string_view text);
std::string_view trimView(std::string_view text) noexcept;

/// Full lower-case mapping of the root locale.
std::string lowercase(std::string_view text);
/// Full upper-case mapping of the root locale.
std::string uppercase(std::string_view text);
/// Canonical composition (NFC).
std::string nfc(std::string_view text);
/// Whether two texts are canonically equivalent (equal after NFC).
bool canonicallyEqual(std::string_view a, std::string_view b);
/// Orders texts by the code points of their NFC forms. Returns <0, 0, >0.
int compareCanonical(std::string_view a, std::string_view b);
/// The byte offset in `text` just after the first occurrence of `part`, where
/// canonically equivalent sequences match; nothing when absent or `part` is empty.
std::optional<std::size_t> canonicalFindEnd(std::string_view text, std::string_view part);

/// Diacritic folding without a locale: NFD, then every nonspacing mark (Mn) dropped.
std::string foldDiacritics(std::string_view text);

/// Number of Unicode scalar values (characters as the Kotlin and Swift sources count them
/// where a Part says characters is left to callers; this counts code points).
std::size_t codePointCount(std::string_view text) noexcept;

/// Whether `text` contains `part`, ignoring case (root-locale full case folding).
bool containsIgnoringCase(std::string_view text, std::string_view part);

/// Orders texts for people: ICU collation at secondary strength, so letter case
/// is ignored and accents count, under the rules of a locale (the root locale
/// when none is named). Copies share one collator.
class Collator {
public:
    /// `locale` is an ICU locale identifier such as "de" or "sv_SE"; empty means root.
    explicit Collator(std::string_view locale = {});

    /// Negative, zero or positive as `a` sorts before, with or after `b`.
    int compare(std::string_view a, std::string_view b) const;

private:
    struct Implementation;
    std::shared_ptr<const Implementation> implementation_;
};

bool startsWith(std::string_view text, std::string_view prefix) noexcept;
bool endsWith(std::string_view text, std::string_view suffix) noexcept;

}  // namespace karvel::text
