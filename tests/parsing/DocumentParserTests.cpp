/*
 * Pins the exact error text AppOwnedDocumentParser reports for JSON and HTML bodies under
 * DocumentParserLimits. The outcome helper turns each parse into either the SourceError
 * description or "parsed", so every case compares a single string. The tests cover the byte limit,
 * which is checked before the body is read, then JSON syntax, the depth and node limits, and the
 * UTF-8 requirement for HTML. Positional limits are given in the order bytes, depth, nodes, as the
 * designated initializers in the last test confirm.
 */
#include <gtest/gtest.h>

#include <string>

#include "contract/SourceError.h"
#include "parsing/AppOwnedDocumentParser.h"

namespace karvel {
namespace {

// Default limits. The JSON cases below show a depth limit of 64 levels and a node limit of
// 100,000, counting the enclosing array.
const DocumentParserLimits standardLimits{};

/// The description of the error parsing fails with, or "parsed".
std::string outcome(std::string_view body, DocumentFormat format, DocumentParserLimits limits = standardLimits) {
    try {
        AppOwnedDocumentParser(limits).parse(body, format);
    } catch (const SourceError& error) {
        return error.description();
    }
    return "parsed";
}

// The generic syntax-failure text for a format name, such as "json" or "html".
std::string unableToParse(std::string_view format) {
    return "parseFailed(details: Optional(\"Unable to parse " + std::string(format) + " document\"))";
}
const std::string tooDeep = "parseFailed(details: Optional(\"JSON nesting limit exceeded\"))";
const std::string tooMany = "parseFailed(details: Optional(\"JSON node limit exceeded\"))";

// Builds depth opening brackets, then innermost, then depth closing brackets. For example,
// nestedArrays(2, "1") is [[1]].
std::string nestedArrays(std::size_t depth, std::string_view innermost) {
    return std::string(depth, '[') + std::string(innermost) + std::string(depth, ']');
}

// Builds one array holding count ones, so it has count + 1 nodes. For example, numbers(3) is
// [1,1,1], which is 4 nodes.
std::string numbers(std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += i ? ",1" : "1";
    return text + "]";
}

TEST(DocumentParserTests, SizeLimitComesFirst) {
    // The maximum is 16 bytes. json16 is 2 + 12 + 2 = 16 bytes and parses, while json17 is 17
    // bytes and is refused. The HTML pair is 3 + 9 + 4 = 16 and 3 + 10 + 4 = 17.
    const DocumentParserLimits small{16, 64, 100000};
    const std::string json16 = "[\"" + std::string(12, 'x') + "\"]", json17 = "[\"" + std::string(13, 'x') + "\"]";
    const std::string html16 = "<p>" + std::string(9, 'x') + "</p>", html17 = "<p>" + std::string(10, 'x') + "</p>";
    const std::string tooLarge = "policyViolation(SourceAPI.PolicyViolation.responseTooLarge(actual: 17, maximum: 16))";
    EXPECT_EQ(outcome(json16, DocumentFormat::json, small), "parsed");
    EXPECT_EQ(outcome(html16, DocumentFormat::html, small), "parsed");
    EXPECT_EQ(outcome(json17, DocumentFormat::json, small), tooLarge);
    EXPECT_EQ(outcome(html17, DocumentFormat::html, small), tooLarge);
    // The size is checked before the body is looked at.
    EXPECT_EQ(outcome(std::string(17, '\xFF'), DocumentFormat::html, small), tooLarge);
    EXPECT_EQ(outcome(std::string(17, '['), DocumentFormat::json, small), tooLarge);
    // A negative maximum is reported unchanged and refuses even a 2-byte body.
    EXPECT_EQ(outcome("{}", DocumentFormat::json, {-1, 64, 100000}),
              "policyViolation(SourceAPI.PolicyViolation.responseTooLarge(actual: 2, maximum: -1))");
}

TEST(DocumentParserTests, JSONBodies) {
    // Top-level scalars, null and an empty body are refused. Surrounding whitespace, a leading
    // UTF-8 byte order mark, and duplicate keys are all accepted.
    struct Case {
        std::string body;
        std::string expected;
    } cases[] = {
        {"", unableToParse("json")},
        {"3", unableToParse("json")},
        {"\"text\"", unableToParse("json")},
        {"null", unableToParse("json")},
        {"  {} ", "parsed"},
        {"\xEF\xBB\xBF[1]", "parsed"},
        {"[1,]", unableToParse("json")},
        {"{\"a\":1} x", unableToParse("json")},
        {"{\"a\":\"\xC3\x28\"}", unableToParse("json")},
        {"{'a':1}", unableToParse("json")},
        {R"({"a":1,"a":2})", "parsed"},
        {nestedArrays(64, ""), "parsed"},
        {nestedArrays(64, "1"), tooDeep},
        {nestedArrays(63, "{\"a\":1}"), tooDeep},
        {numbers(99999), "parsed"},
        {numbers(100000), tooMany},
        // Syntax is checked to the end even after a limit tripped.
        {nestedArrays(65, "") + "]", unableToParse("json")},
        {numbers(100000) + ",", unableToParse("json")},
        // The whole body is the document: nothing ends at a NUL byte.
        {std::string("{\"a\":1}\0garbage{", 16), unableToParse("json")},
        {std::string("[1]\0", 4), unableToParse("json")},
        {std::string("{\"a\":\"x\0\"}", 10), unableToParse("json")},
        {std::string("\0{}", 3), unableToParse("json")},
    };
    // 64 empty nested arrays parse, but a 1 inside them adds a 65th level and trips the depth
    // limit. An object holding a number inside 63 arrays also reaches 65. numbers(99999) is
    // 100,000 nodes and passes, while one more entry trips the node limit.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.body, DocumentFormat::json), c.expected) << c.body.substr(0, 80);
    }
    // Zero limits: depth 0 refuses even [], and so does a node limit of 0. When both limits are
    // negative, the depth error is the one reported.
    EXPECT_EQ(outcome("[]", DocumentFormat::json, {100, 0, 100}), tooDeep);
    EXPECT_EQ(outcome("[]", DocumentFormat::json, {100, 1, 0}), tooMany);
    EXPECT_EQ(outcome("[]", DocumentFormat::json, {100, -5, -5}), tooDeep);
    // A top-level scalar still gets the syntax error rather than a limit error, even with both
    // limits at zero.
    EXPECT_EQ(outcome("7", DocumentFormat::json, {100, 0, 0}), unableToParse("json"));
}

TEST(DocumentParserTests, HugeJSONBodiesFailFastWithoutATree) {
    // The refusal comes before any tree of millions of nested arrays is built;
    // building one would exhaust the stack or run past the per-test timeout.
    const std::size_t half = 4 * 1024 * 1024;
    struct Case {
        std::string body;
        std::string expected;
    } cases[] = {
        {std::string(2 * half, '['), unableToParse("json")},
        {std::string(half, '[') + std::string(half, ']'), tooDeep},
    };
    // 8,388,608 unclosed brackets report a syntax error, while balanced brackets of the same size
    // report the depth limit. This matches the rule that syntax is checked to the end.
    for (const auto& c : cases) EXPECT_EQ(outcome(c.body, DocumentFormat::json), c.expected);
}

TEST(DocumentParserTests, HTMLBodiesMustBeUTF8) {
    const std::string notUTF8 = "parseFailed(details: Optional(\"Document is not UTF-8\"))";
    // A UTF-16 "<p>" with its byte order mark. The embedded NUL bytes need the explicit length of
    // 8.
    const std::string utf16("\xFF\xFE<\0p\0>\0", 8);
    struct Case {
        std::string body;
        std::string expected;
    } cases[] = {
        {"", "parsed"},
        {utf16, notUTF8},
        {"<p>caf\xC3\xA9</p>", "parsed"},
        {"<p>\xC0\xAF</p>", notUTF8},          // overlong
        {"<p>\xED\xA0\x80</p>", notUTF8},      // surrogate
        {"<p>\xF4\x90\x80\x80</p>", notUTF8},  // above U+10FFFF
        {"<p>\xE2\x82</p>", notUTF8},          // cut short
    };
    // An empty HTML body is valid. Every malformed sequence is refused with the same not-UTF-8
    // text.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.body, DocumentFormat::html), c.expected);
    }
}

TEST(DocumentParserTests, FormatAndLimitsAreValues) {
    // Raw names match exactly, so the uppercase "JSON" is no format.
    EXPECT_EQ(documentFormatFromRaw("html"), DocumentFormat::html);
    EXPECT_EQ(documentFormatFromRaw("json"), DocumentFormat::json);
    EXPECT_EQ(documentFormatFromRaw("JSON"), std::nullopt);
    EXPECT_EQ(rawValue(DocumentFormat::json), "json");
    const DocumentParserLimits limits{.maximumDocumentBytes = 1, .maximumJSONDepth = 2, .maximumJSONNodes = 3};
    const AppOwnedDocumentParser parser(limits);
    // limits() returns the values the parser was built with. Equality compares every field, so a
    // change in maximumJSONNodes alone makes the limits unequal.
    EXPECT_EQ(parser.limits(), limits);
    EXPECT_NE(parser.limits(), (DocumentParserLimits{.maximumDocumentBytes = 1, .maximumJSONDepth = 2, .maximumJSONNodes = 4}));
}

}  // namespace
}  // namespace karvel
