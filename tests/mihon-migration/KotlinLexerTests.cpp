/*
 * Checks KotlinLexer. A table pins each token's kind, text and start line, error rows compare
 * KotlinLexerError descriptions, and the limit tests probe the byte and token caps exactly at
 * their edges. tokenizeAppending must equal tokenize run on each text and appended in turn. It
 * must also leave the caller's vector as it was when a text fails, and reuse the vector's storage
 * after clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mihon-migration/KotlinLexer.h"

namespace karvel {
namespace {

using Kind = KotlinTokenKind;

// One expected token; line is where the token starts, so a string spanning lines carries its first
// line.
struct Expected {
    Kind kind;
    std::string text;
    std::int64_t line;
};

std::vector<KotlinToken> lex(std::string_view text) {
    return KotlinLexer::tokenize(text, KotlinLexer::standardMaximumBytes, KotlinLexer::standardMaximumTokens);
}

// Returns the error's description, or "no error" when lexing succeeds, so outcomes compare as
// strings. Only KotlinLexerError is caught, so any other exception still fails the test.
std::string failure(std::string_view text, std::int64_t maximumBytes = KotlinLexer::standardMaximumBytes,
                    std::int64_t maximumTokens = KotlinLexer::standardMaximumTokens) {
    try {
        KotlinLexer::tokenize(text, maximumBytes, maximumTokens);
    } catch (const KotlinLexerError& error) {
        return error.description();
    }
    return "no error";
}

struct LexCase {
    std::string name;
    std::string input;
    std::vector<Expected> tokens;
};

// Digits, underscores and dots make one number, as in "1..10" and "1_000", but a letter ends it,
// so 0x1F and 10L split into a number and an identifier. After an identifier each dot is its own
// symbol. Only the listed two-character symbols are joined, so "===", "!!", "+=" and "/=" split.
// Spaces, tabs and "\r" are skipped, while "\f", "\v" and control bytes become one-byte symbols.
TEST(KotlinLexer, TokenTable) {
    const std::vector<LexCase> cases = {
        {"crlf", "a\r\nb", {{Kind::identifier, "a", 1}, {Kind::newline, "\n", 1}, {Kind::identifier, "b", 2}}},
        {"hex", "0x1F", {{Kind::number, "0", 1}, {Kind::identifier, "x1F", 1}}},
        {"long suffix", "10L", {{Kind::number, "10", 1}, {Kind::identifier, "L", 1}}},
        {"range", "1..10", {{Kind::number, "1..10", 1}}},
        {"separators", "1_000", {{Kind::number, "1_000", 1}}},
        {"triple equals", "===", {{Kind::symbol, "==", 1}, {Kind::symbol, "=", 1}}},
        {"safe call", "a?.b", {{Kind::identifier, "a", 1}, {Kind::symbol, "?.", 1}, {Kind::identifier, "b", 1}}},
        {"escaped tab", "\"a\\tb\"", {{Kind::stringLiteral, "a\tb", 1}}},
        {"escapes", R"("\r\n\"\\\'\$x")", {{Kind::stringLiteral, "\r\n\"\\'$x", 1}}},
        {"empty string", "\"\"", {{Kind::stringLiteral, "", 1}}},
        {"character", "'x'", {{Kind::stringLiteral, "x", 1}}},
        {"unicode escape", "\"\\u0041\"", {{Kind::stringLiteral, "u0041", 1}}},
        {"raw closing run of four", "\"\"\"a\"\"\"\"", {{Kind::stringLiteral, "a\"", 1}}},
        {"raw inner quotes", "\"\"\"a\"\"b\"\"\"", {{Kind::stringLiteral, "a\"\"b", 1}}},
        {"raw multi-line", "\"\"\"a\nb\"\"\" c", {{Kind::stringLiteral, "a\nb", 1}, {Kind::identifier, "c", 2}}},
        {"template kept", "\"$baseUrl/${id}\"", {{Kind::stringLiteral, "$baseUrl/${id}", 1}}},
        {"bom newline", "\xEF\xBB\xBF\n", {{Kind::identifier, "\xEF\xBB\xBF", 1}, {Kind::newline, "\n", 1}}},
        {"bom package", "\xEF\xBB\xBFpackage", {{Kind::identifier, "\xEF\xBB\xBFpackage", 1}}},
        {"accented letter", "\xC3\xA9", {{Kind::identifier, "\xC3\xA9", 1}}},
        {"form feed", "\f", {{Kind::symbol, "\f", 1}}},
        {"vertical tab", "\v", {{Kind::symbol, "\v", 1}}},
        {"double bang", "!!", {{Kind::symbol, "!", 1}, {Kind::symbol, "!", 1}}},
        {"plus equals", "+=", {{Kind::symbol, "+", 1}, {Kind::symbol, "=", 1}}},
        {"slash equals", "/=", {{Kind::symbol, "/", 1}, {Kind::symbol, "=", 1}}},
        {"two dots", "a..b", {{Kind::identifier, "a", 1}, {Kind::symbol, ".", 1}, {Kind::symbol, ".", 1},
                              {Kind::identifier, "b", 1}}},
        {"two-character symbols", "-> :: ?: != <= >= && ||",
         {{Kind::symbol, "->", 1}, {Kind::symbol, "::", 1}, {Kind::symbol, "?:", 1}, {Kind::symbol, "!=", 1},
          {Kind::symbol, "<=", 1}, {Kind::symbol, ">=", 1}, {Kind::symbol, "&&", 1}, {Kind::symbol, "||", 1}}},
        {"slash at end", "a /", {{Kind::identifier, "a", 1}, {Kind::symbol, "/", 1}}},
        {"empty backticks", "``", {{Kind::identifier, "", 1}}},
        {"backtick name", "`fun name`(", {{Kind::identifier, "fun name", 1}, {Kind::symbol, "(", 1}}},
        {"backtick across lines", "`a\nb` c", {{Kind::identifier, "a\nb", 1}, {Kind::identifier, "c", 2}}},
        {"identifier parts", "$x_9 _", {{Kind::identifier, "$x_9", 1}, {Kind::identifier, "_", 1}}},
        {"line comment", "a // c \"\n b", {{Kind::identifier, "a", 1}, {Kind::newline, "\n", 1},
                                            {Kind::identifier, "b", 2}}},
        {"line comment at end", "a // c", {{Kind::identifier, "a", 1}}},
        {"block comment lines", "/* a\n\n */ x", {{Kind::identifier, "x", 3}}},
        {"nested comment", "/* /* */ */ x", {{Kind::identifier, "x", 1}}},
        {"empty comment", "/**/x", {{Kind::identifier, "x", 1}}},
        {"only whitespace and comments", " \t\r /* c */ // d", {}},
        {"empty", "", {}},
        {"string spanning lines", "\"a\nb\" c", {{Kind::stringLiteral, "a\nb", 1}, {Kind::identifier, "c", 2}}},
        {"escaped line feed", "\"a\\\nb\" c", {{Kind::stringLiteral, "a\nb", 1}, {Kind::identifier, "c", 2}}},
        {"ill-formed identifier byte", "a\xFF" "b", {{Kind::identifier, "a\xEF\xBF\xBD" "b", 1}}},
        {"truncated sequence in string", "\"\xE2\x82\"", {{Kind::stringLiteral, "\xEF\xBF\xBD", 1}}},
        {"control byte", std::string("\x01", 1), {{Kind::symbol, "\x01", 1}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto tokens = lex(testCase.input);
        // ASSERT stops the case when the counts differ, so indexing below stays in range.
        ASSERT_EQ(tokens.size(), testCase.tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            // The token index joins the case name in the failure trace.
            SCOPED_TRACE(i);
            EXPECT_EQ(tokens[i].kind, testCase.tokens[i].kind);
            EXPECT_EQ(tokens[i].text, testCase.tokens[i].text);
            EXPECT_EQ(tokens[i].line, testCase.tokens[i].line);
            // stringValue is present exactly for string-literal tokens, whatever their text.
            EXPECT_EQ(tokens[i].stringValue().has_value(), tokens[i].kind == Kind::stringLiteral);
        }
    }
}

TEST(KotlinLexer, StringValueEqualsText) {
    // For a string literal stringValue gives the token's text; for any other kind it gives
    // nullopt.
    auto tokens = lex("\"a\" b");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].stringValue(), std::optional<std::string_view>("a"));
    EXPECT_EQ(tokens[1].stringValue(), std::nullopt);
}

TEST(KotlinLexer, Errors) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"`", "unterminatedString(line: 1)"},
        {"a `b", "unterminatedString(line: 1)"},
        {"x\n\"abc\n", "unterminatedString(line: 2)"},
        {"\"", "unterminatedString(line: 1)"},
        {"'x", "unterminatedString(line: 1)"},
        {"\"\"\"", "unterminatedString(line: 1)"},
        {"\"\"\"ab\"\"", "unterminatedString(line: 1)"},
        {"\"a\\", "unterminatedString(line: 1)"},
        {"\n\n\"\"\"a\n\nb", "unterminatedString(line: 3)"},
        {"/* /* */", "unterminatedComment(line: 1)"},
        {"/*", "unterminatedComment(line: 1)"},
        {"/*/", "unterminatedComment(line: 1)"},
        {"a\n/* b\n c", "unterminatedComment(line: 2)"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(failure(input), expected);
    }
}

TEST(KotlinLexer, ByteLimit) {
    // The standard byte limit, 2,097,152 as the error text shows, is inclusive: that many bytes
    // lex into one identifier, and one more byte is refused.
    std::string exact(2'097'152, 'a');
    auto tokens = lex(exact);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].text.size(), exact.size());
    EXPECT_EQ(failure(exact + "a"), "inputTooLarge(actual: 2097153, maximum: 2097152)");
    // The size is checked before anything is lexed.
    EXPECT_EQ(failure(std::string(2'097'153, '"')), "inputTooLarge(actual: 2097153, maximum: 2097152)");
}

TEST(KotlinLexer, TokenLimit) {
    // The token limit is inclusive: three tokens pass a limit of 3, and a fourth fails.
    EXPECT_EQ(KotlinLexer::tokenize("a b c", 100, 3).size(), 3u);
    EXPECT_EQ(failure("a b c d", 100, 3), "tooManyTokens(maximum: 3)");
    // The newline counts as a token, so "a\nb c" makes four.
    EXPECT_EQ(failure("a\nb c", 100, 3), "tooManyTokens(maximum: 3)");
    // A zero or negative limit refuses the very first token.
    EXPECT_EQ(failure("a", 100, 0), "tooManyTokens(maximum: 0)");
    EXPECT_EQ(failure("a", 100, -1), "tooManyTokens(maximum: -1)");
    // Empty text passes even with both limits at zero, because zero bytes do not exceed zero and
    // no token is made.
    EXPECT_TRUE(KotlinLexer::tokenize("", 0, 0).empty());
}

// Lexing many files into one buffer: each text appends its own tokens under its
// own limit, a failing text leaves the buffer as it was, and the buffer's memory
// is kept from one text to the next.
TEST(KotlinLexer, AppendingLexesIntoTheCallersBuffer) {
    std::vector<KotlinToken> tokens;
    KotlinLexer::tokenizeAppending("a b", 100, 3, tokens);
    KotlinLexer::tokenizeAppending("c\nd", 100, 3, tokens);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[2].text, "c");
    EXPECT_EQ(tokens[4].text, "d");
    EXPECT_EQ(tokens[4].line, 2);
    // Appending must give the same tokens as lexing each text alone and concatenating the results.
    EXPECT_EQ(tokens, [] {
        auto all = KotlinLexer::tokenize("a b", 100, 3);
        auto more = KotlinLexer::tokenize("c\nd", 100, 3);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }());

    struct Case {
        std::string text;
        std::int64_t maximumBytes;
        std::int64_t maximumTokens;
        std::string error;
    } cases[] = {
        {"e f g h", 100, 3, "tooManyTokens(maximum: 3)"},
        {"val s = \"open", 100, 100, KotlinLexerError::unterminatedString(1).description()},
        {"abcdef", 5, 100, "inputTooLarge(actual: 6, maximum: 5)"},
    };
    // The rows hit the token limit, an open string and the byte limit. After each, the buffer must
    // still hold exactly the five earlier tokens, so nothing from a failed text is left behind,
    // even the three tokens "e f g" made before the limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            KotlinLexer::tokenizeAppending(c.text, c.maximumBytes, c.maximumTokens, tokens);
            // Reaching this line means the call did not throw, which fails the case.
            ADD_FAILURE() << "no error";
        } catch (const KotlinLexerError& error) {
            EXPECT_EQ(error.description(), c.error);
        }
        EXPECT_EQ(tokens.size(), 5u);
    }

    // clear keeps the vector's storage, which already has room for five tokens, so appending two
    // must reuse it and leave data() unchanged.
    const KotlinToken* buffer = tokens.data();
    tokens.clear();
    KotlinLexer::tokenizeAppending("x y", 100, 3, tokens);
    EXPECT_EQ(tokens.data(), buffer);
    EXPECT_EQ(tokens.size(), 2u);
}

TEST(KotlinLexer, ErrorEquality) {
    // Errors compare equal by kind and line; the same line with a different kind is unequal.
    EXPECT_EQ(KotlinLexerError::unterminatedString(3), KotlinLexerError::unterminatedString(3));
    EXPECT_FALSE(KotlinLexerError::unterminatedString(3) == KotlinLexerError::unterminatedComment(3));
}

}  // namespace
}  // namespace karvel
