/*
 * Tests the UTF-8 and Unicode helpers in text: ASCII predicates and casing, the code-point walk of
 * nextCodePoint, replacement of invalid UTF-8, escaping of control characters, Unicode categories,
 * grapheme clusters, canonical search and locale collation. The walk helper turns the index that
 * nextCodePoint advances into pairs of scalar and byte length. The replacement tests rebuild the
 * decoder's output from that same walk, so the decoder and the walk must group bad bytes the same
 * way.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Text.h"

using namespace karvel;

namespace {

// U+FFFD encoded in UTF-8, three bytes.
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// Every scalar of `text` with the byte length it took.
std::vector<std::pair<char32_t, std::size_t>> walk(std::string_view text) {
    std::vector<std::pair<char32_t, std::size_t>> steps;
    // The loop ends only because nextCodePoint moves i forward on every call, for invalid bytes
    // too.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = text::nextCodePoint(text, i);
        steps.emplace_back(c, i - start);
    }
    return steps;
}

}  // namespace

TEST(Text, ASCIIPredicatesAndLowerCasing) {
    EXPECT_TRUE(text::isASCIILetter('a') && text::isASCIILetter('Z'));
    // A UTF-8 lead byte is no ASCII letter, nor are '@' and '[', which sit next to the letters.
    EXPECT_FALSE(text::isASCIILetter('0') || text::isASCIILetter('@') || text::isASCIILetter('[') ||
                 text::isASCIILetter('\xC3'));
    EXPECT_TRUE(text::isASCIIDigit('0') && text::isASCIIDigit('9'));
    EXPECT_FALSE(text::isASCIIDigit('a') || text::isASCIIDigit('/') || text::isASCIIDigit(':'));
    EXPECT_TRUE(text::isASCIIAlphanumeric('q') && text::isASCIIAlphanumeric('7'));
    EXPECT_FALSE(text::isASCIIAlphanumeric('_'));
    EXPECT_EQ(text::asciiLower('Q'), 'q');
    EXPECT_EQ(text::asciiLower('@'), '@');
    EXPECT_EQ(text::asciiLower('['), '[');
    EXPECT_TRUE(text::isASCII("plain text\n"));
    EXPECT_FALSE(text::isASCII("caf\xC3\xA9"));
    // Only A–Z are lowered, so multibyte letters keep their case.
    EXPECT_EQ(text::asciiLowercase("ÀBC-Ä"), "Àbc-Ä");  // only A–Z change
    EXPECT_TRUE(text::equalsIgnoringASCIICase("Content-Type", "content-TYPE"));
    EXPECT_FALSE(text::equalsIgnoringASCIICase("Content-Type", "Content-Typ"));
    // Case is ignored for ASCII letters only, so É and é differ.
    EXPECT_FALSE(text::equalsIgnoringASCIICase("É", "é"));
}

// A lead byte followed by continuation bytes that fit it, but cut short, is one invalid unit
// covering all of them. A byte that can start no valid sequence at that point is an invalid unit
// on its own, as is each continuation byte after it. That covers overlong, surrogate and too-large
// forms.
TEST(Text, CodePointWalkStepsOverEachMaximalSubpart) {
    using Steps = std::vector<std::pair<char32_t, std::size_t>>;
    const char32_t bad = text::invalidCodePoint;
    const struct Case {
        std::string_view text;
        Steps steps;
    } cases[] = {
        {"a", {{U'a', 1}}},
        {"\xC3\xA9", {{U'é', 2}}},
        {"\xE2\x82\xAC", {{U'€', 3}}},
        {"\xF0\x9F\x98\x80", {{U'\U0001F600', 4}}},
        {"\xFF" "b", {{bad, 1}, {U'b', 1}}},
        {"\xE2\x82" "x", {{bad, 2}, {U'x', 1}}},                  // truncated: one unit
        {"\xC0\xAF", {{bad, 1}, {bad, 1}}},                        // overlong lead
        {"\xE0\x80\x80", {{bad, 1}, {bad, 1}, {bad, 1}}},          // overlong three-byte form
        {"\xED\xA0\x80", {{bad, 1}, {bad, 1}, {bad, 1}}},          // surrogate
        {"\xF4\x90\x80\x80", {{bad, 1}, {bad, 1}, {bad, 1}, {bad, 1}}},  // above U+10FFFF
        {"\xF0\x9F\x98", {{bad, 3}}},                              // cut at the end
        {"\x80", {{bad, 1}}},                                      // lone continuation
    };
    // The input bytes are printed with each failing case.
    for (const auto& c : cases) EXPECT_EQ(walk(c.text), c.steps) << c.text;
}

TEST(Text, InvalidUTF8IsReplaced) {
    const struct Case {
        std::string_view bytes, decoded;
    } cases[] = {
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        // A truncated sequence is one maximal subpart: one replacement character.
        {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80 \xED\xA0\x80", "\xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"var pages = [1]", "var pages = [1]"},
        {"", ""},
    };
    // Each invalid unit of the walk becomes one U+FFFD; valid text and the empty input pass
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(text::replacingInvalidUTF8(c.bytes), c.decoded);
    std::string out = "kept:";
    // The appending form keeps what out already holds and replaces a lead byte cut off at the end.
    text::appendReplacingInvalidUTF8(out, "\xC3");
    EXPECT_EQ(out, "kept:\xEF\xBF\xBD");
}

TEST(Text, ReplacingDecoderYieldsValidUTF8AndKeepsValidRuns) {
    // Random bytes weighted towards UTF-8 lead and continuation bytes, so that
    // most inputs mix well-formed and ill-formed sequences.
    std::mt19937 random(20261213);
    const unsigned char alphabet[] = {'a',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                      0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1), length(0, 12);
    // 20000 rounds of up to 12 bytes each mix well-formed and ill-formed sequences.
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        for (std::size_t n = length(random); n > 0; --n) bytes += static_cast<char>(alphabet[pick(random)]);
        const std::string decoded = text::replacingInvalidUTF8(bytes);
        ASSERT_TRUE(text::isValidUTF8(decoded)) << bytes;
        // Each scalar of the walk is either copied as it was or replaced once.
        std::string rebuilt;
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t start = i;
            // Rebuild the expected output from the walk: one U+FFFD for each invalid unit, and the
            // original bytes otherwise.
            if (text::nextCodePoint(bytes, i) == text::invalidCodePoint) rebuilt += replacementCharacter;
            else rebuilt += bytes.substr(start, i - start);
        }
        ASSERT_EQ(decoded, rebuilt);
        // Valid input must come out byte for byte the same.
        if (text::isValidUTF8(bytes)) {
            ASSERT_EQ(decoded, bytes);
        }
    }
}

// Control characters of outside text become the escapes that texts are
// described with; everything else, invalid UTF-8 aside, passes byte for byte.
TEST(Text, ControlCharactersAreEscapedAndOtherTextKept) {
    const std::string fffd(replacementCharacter);
    const struct Case {
        std::string bytes, printed;
    } cases[] = {
        {"a plain line", "a plain line"},
        {"", ""},
        {"x\ny\x1b[31mRED", "x\\ny\\u{1b}[31mRED"},
        {"\t\r\n", "\\t\\r\\n"},
        {std::string("\0\x01\x1f", 3), "\\u{0}\\u{1}\\u{1f}"},
        {"del\x7f", "del\\u{7f}"},
        {"\xC2\x80\xC2\x85\xC2\x9B" "2J\xC2\x9F", "\\u{80}\\u{85}\\u{9b}2J\\u{9f}"},  // C1, as UTF-8
        // Backslashes, quotes, U+00A0 (next after the C1 block) and other
        // non-ASCII text are not controls.
        {"C:\\dir \"q\" 'a'", "C:\\dir \"q\" 'a'"},
        {"\xC2\xA0" "Café ☕ \xE2\x80\xA8 \xF0\x9F\x93\x96", "\xC2\xA0" "Café ☕ \xE2\x80\xA8 \xF0\x9F\x93\x96"},
        // Invalid sequences still become U+FFFD; a lone C1 byte is no control.
        {"a\xFF" "b", "a" + fffd + "b"},
        {"\x85\x9B", fffd + fffd},
        {"end\xC2", "end" + fffd},
        {"\xE2\xC2\x85\n", fffd + "\\u{85}\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        std::string out = "kept:";
        // Escaped text is appended after what out already holds.
        text::appendEscapingControls(out, c.bytes);
        EXPECT_EQ(out, "kept:" + c.printed);
    }

    const struct Length {
        std::string_view bytes;
        std::size_t offset, length;
    } lengths[] = {
        {"a\n", 0, 0}, {"a\n", 1, 1}, {"\x7f", 0, 1}, {"\xC2\x9B", 0, 2},
        {"\xC2\xA0", 0, 0}, {"\xC2", 0, 0}, {"\x9B", 0, 0}, {"\xC2\xC2\x85", 0, 0},
    };
    // controlCharacterLength gives the byte length of a control starting at the offset, or 0. DEL
    // is one byte and a C1 control two. No-break space, a lone lead byte, a lone continuation
    // byte, and a lead byte followed by another lead all give 0.
    for (const auto& l : lengths) EXPECT_EQ(text::controlCharacterLength(l.bytes, l.offset), l.length) << l.bytes;

    std::string escapes;
    for (const char32_t control : {U'\n', U'\t', U'\r', U'\0', U'\x1b', U'\x7f', U'\x9b'})
        text::appendControlEscape(escapes, control);
    EXPECT_EQ(escapes, "\\n\\t\\r\\u{0}\\u{1b}\\u{7f}\\u{9b}");
}

TEST(Text, UnicodeCategories) {
    // Digits of other scripts, letter numerals and fractions all count as numbers. The invalid
    // code point is in no category.
    EXPECT_TRUE(text::isNumber(U'7') && text::isNumber(U'٣') && text::isNumber(U'Ⅻ') && text::isNumber(U'½'));
    EXPECT_FALSE(text::isNumber(U'a') || text::isNumber(U'.') || text::isNumber(text::invalidCodePoint));
    EXPECT_TRUE(text::isLetterMarkOrNumber(U'é') && text::isLetterMarkOrNumber(U'\u0301') &&
                text::isLetterMarkOrNumber(U'漫') && text::isLetterMarkOrNumber(U'5'));
    EXPECT_FALSE(text::isLetterMarkOrNumber(U'-') || text::isLetterMarkOrNumber(U' ') ||
                 text::isLetterMarkOrNumber(text::invalidCodePoint));
    EXPECT_TRUE(text::isWhiteSpace(U' ') && text::isWhiteSpace(U'\u00A0') && text::isWhiteSpace(U'\u3000'));
    EXPECT_FALSE(text::isWhiteSpace(U'\u200B') || text::isWhiteSpace(U'x') ||
                 text::isWhiteSpace(text::invalidCodePoint));
}

// GraphemeWalk::next(at) returns the end of the cluster that starts at byte at. A joined emoji
// sequence is one cluster, regional indicators pair off two by two, and a combining mark stays
// even with a preceding brace.
TEST(Text, GraphemeClusters) {
    const struct Case {
        std::string_view text;
        std::vector<std::string_view> clusters;
    } cases[] = {
        {"ab", {"a", "b"}},
        {"e\u0301x", {"e\u0301", "x"}},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "!"}},
        {"\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", {"\U0001F1EF\U0001F1F5", "\U0001F1EB\U0001F1F7"}},
        {"{\u0301", {"{\u0301"}},
    };
    for (const auto& c : cases) {
        text::GraphemeWalk walk(c.text);
        std::vector<std::string_view> clusters;
        for (std::size_t at = 0; at < c.text.size();) {
            const std::size_t end = walk.next(at);
            clusters.push_back(c.text.substr(at, end - at));
            at = end;
        }
        EXPECT_EQ(clusters, c.clusters) << c.text;
    }
    const std::string_view combined = "xe\u0301y";
    text::GraphemeWalk walk(combined);
    // x is byte 0, e byte 1, the combining accent bytes 2–3 and y byte 4. An offset inside the
    // cluster rounds down to its start at 1.
    EXPECT_EQ(walk.boundaryAtOrBefore(2), 1u);  // inside "e\u0301"
    EXPECT_EQ(walk.boundaryAtOrBefore(4), 4u);
    EXPECT_EQ(walk.boundaryAtOrBefore(0), 0u);
}

TEST(Text, CanonicalFindEnd) {
    const struct Case {
        std::string_view text, part;
        std::optional<std::size_t> end;
    } cases[] = {
        {"var x = 1", "x =", 7},
        {"caf\u00E9!", "cafe\u0301", 5},     // composed text, decomposed part
        {"cafe\u0301!", "caf\u00E9", 6},     // decomposed text: the end maps back
        {"abc", "d", std::nullopt},
        {"abc", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(text::canonicalFindEnd(c.text, c.part), c.end) << c.text;
}

namespace karvel {
namespace {

// The root collator ignores case, and accents only decide when the letters are equal: Ábc sorts
// before abd because c comes before d.
TEST(Collator, IgnoresCaseCountsAccentsAndFollowsTheLocale) {
    const text::Collator root;
    EXPECT_EQ(root.compare("abc", "ABC"), 0);
    EXPECT_LT(root.compare("abc", "Ábc"), 0);
    EXPECT_LT(root.compare("Ábc", "abd"), 0);
    EXPECT_LT(root.compare("öl", "zebra"), 0);
    // Swedish sorts "ö" after "z".
    EXPECT_GT(text::Collator("sv").compare("öl", "zebra"), 0);
}

}  // namespace
}  // namespace karvel
