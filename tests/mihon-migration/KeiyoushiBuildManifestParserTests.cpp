/*
 * Tests for KeiyoushiBuildManifestParser, which reads a build.gradle.kts script, tokenized by
 * KotlinLexer, into KeiyoushiSourceMetadata. The helpers wrap a `keiyoushi` block body into a full
 * script, parse it, and report a failure as its description text. The cases fix which assignments
 * are read, from which block, what values they accept, and which error wins when several checks
 * would fail. The last tests exercise the parser's block and assignment helpers on raw tokens, the
 * metadata's JSON round trip, and the lexer's error for an unclosed string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mihon-migration/KeiyoushiBuildManifestParser.h"
#include "mihon-migration/KotlinLexer.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

// The file name is fixed here; the fixture tests pass "ignored" instead, and the results do not
// depend on it.
KeiyoushiSourceMetadata parse(const std::string& script) {
    return KeiyoushiBuildManifestParser().parse(MihonSourceInput{"build.gradle.kts", script});
}

// Catches any Error and returns its description, or "no error" when parsing succeeds. It also
// serves as the message printed when ASSERT_NO_THROW fails.
std::string failure(const std::string& script) {
    try {
        parse(script);
    } catch (const Error& error) {
        return error.description();
    }
    return "no error";
}

/// A script with the given `keiyoushi` block contents.
std::string script(const std::string& block) {
    // For example, script("x = 1") yields a plugins block, a blank line, then "keiyoushi {\nx =
    // 1\n}\n". A body that contains its own closing brace ends the block early, and the template's
    // last brace then closes whatever follows.
    return "plugins {\n    id(\"keiyoushi.extension\")\n}\n\nkeiyoushi {\n" + block + "\n}\n";
}

// The smallest source block the parser accepts: string literals for name, lang and baseUrl.
const std::string standardSource = "source {\n name = \"S\"\n lang = \"en\"\n baseUrl = \"https://s.example.org\"\n}";

TEST(KeiyoushiBuildManifestParser, DemoConvertFixture) {
    auto contents = testing::readFile(testing::fixturePath("keiyoushi-mini/src/en/democonvert/build.gradle.kts"));
    auto metadata = KeiyoushiBuildManifestParser().parse(MihonSourceInput{"ignored", contents});
    EXPECT_EQ(metadata.name, "Demo Convert");
    EXPECT_EQ(metadata.language, "en");
    EXPECT_EQ(metadata.baseURL.text(), "https://demo.example.org");
    EXPECT_EQ(metadata.contentWarning, std::optional<std::string>("SUGGESTIVE"));
    EXPECT_EQ(metadata.versionCode, std::optional<std::int64_t>(3));
}

TEST(KeiyoushiBuildManifestParser, DemoMadaraFixture) {
    auto contents = testing::readFile(testing::fixturePath("keiyoushi-mini/src/es/demomadara/build.gradle.kts"));
    auto metadata = KeiyoushiBuildManifestParser().parse(MihonSourceInput{"ignored", contents});
    EXPECT_EQ(metadata.name, "Demo Madara");
    EXPECT_EQ(metadata.language, "es");
    EXPECT_EQ(metadata.baseURL.text(), "https://madara.example.org");
    EXPECT_EQ(metadata.contentWarning, std::nullopt);
}

TEST(KeiyoushiBuildManifestParser, Variants) {
    struct Case {
        std::string name;
        std::string block;
        std::string expectedName;
        std::string expectedBaseURL;
        std::optional<std::int64_t> versionCode;
        std::optional<std::string> contentWarning;
    };
    // Name comes from the source block when it is a string there and falls back to the outer name
    // otherwise. versionCode is read only at the keiyoushi level: a negative one counts as absent,
    // zero is kept, and INT64_MAX is accepted. Assignments may span line breaks. A content warning
    // that is not written as ContentWarning.something is skipped in favour of a later valid one.
    // In the last case the body closes the first block early, so the name inside the second
    // keiyoushi block is never read.
    const std::vector<Case> cases = {
        {"plain with version 5", "versionCode = 5\n" + standardSource, "S", "https://s.example.org", 5, {}},
        {"name only in keiyoushi", "name = \"Outer\"\nsource {\n lang = \"en\"\n baseUrl = \"https://s.example.org\"\n}",
         "Outer", "https://s.example.org", {}, {}},
        {"source name wins", "name = \"Outer\"\n" + standardSource, "S", "https://s.example.org", {}, {}},
        {"number name falls back", "name = \"Outer\"\nsource {\n name = 7\n lang = \"en\"\n baseUrl = \"https://s.example.org\"\n}",
         "Outer", "https://s.example.org", {}, {}},
        {"custom base URL",
         "source {\n name = \"S\"\n lang = \"en\"\n baseUrl {\n  custom(\n\"https://alt.example.org\"\n)\n }\n}", "S",
         "https://alt.example.org", {}, {}},
        {"negative version code", "versionCode = -1\n" + standardSource, "S", "https://s.example.org", {}, {}},
        {"version code zero", "versionCode = 0\n" + standardSource, "S", "https://s.example.org", 0, {}},
        {"largest version code", "versionCode = 9223372036854775807\n" + standardSource, "S",
         "https://s.example.org", INT64_MAX, {}},
        {"version code on a later line", "versionCode =\n\n 4\n" + standardSource, "S", "https://s.example.org", 4, {}},
        {"inner version code ignored",
         "source {\n name = \"S\"\n lang = \"en\"\n versionCode = 9\n baseUrl = \"https://s.example.org\"\n}", "S",
         "https://s.example.org", {}, {}},
        {"content warning in source with line breaks",
         "source {\n name = \"S\"\n lang = \"en\"\n baseUrl = \"https://s.example.org\"\n contentWarning\n =\n ContentWarning\n .\n NSFW\n}",
         "S", "https://s.example.org", {}, "NSFW"},
        {"broken content warning skipped",
         "contentWarning = Other.X\ncontentWarning = ContentWarning.MILD\n" + standardSource, "S",
         "https://s.example.org", {}, "MILD"},
        {"second keiyoushi block ignored", standardSource + "\n}\nkeiyoushi {\n name = \"Second\"", "S",
         "https://s.example.org", {}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        KeiyoushiSourceMetadata metadata;
        ASSERT_NO_THROW(metadata = parse(script(testCase.block))) << failure(script(testCase.block));
        EXPECT_EQ(metadata.name, testCase.expectedName);
        // Every case sets lang to "en", so the language is not part of the table.
        EXPECT_EQ(metadata.language, "en");
        EXPECT_EQ(metadata.baseURL.text(), testCase.expectedBaseURL);
        EXPECT_EQ(metadata.versionCode, testCase.versionCode);
        EXPECT_EQ(metadata.contentWarning, testCase.contentWarning);
    }
}

TEST(KeiyoushiBuildManifestParser, Failures) {
    const std::string sourceWithoutBase = "source {\n name = \"S\"\n lang = \"en\"\n";
    // A base URL fails when it is absent, given twice through custom, passed as a non-literal, or
    // contains spaces. A version code fails with an underscore, a fraction, quotes, or 2^63, which
    // is one past INT64_MAX. A keiyoushi block counts only at the top level, so one nested in
    // android or inside an unclosed brace is missing, and so is an assignment named keiyoushi. A
    // lexer error surfaces with its line number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {script(sourceWithoutBase + " baseUrl {\n  custom(\"https://a.example.org\")\n  custom(\"https://b.example.org\")\n }\n}"),
         "invalidBaseURL"},
        {script(sourceWithoutBase + " baseUrl {\n  custom(base)\n }\n}"), "invalidBaseURL"},
        {script(sourceWithoutBase + " baseUrl = \"https://s.example.org \"\n}"), "invalidBaseURL"},
        {script(sourceWithoutBase + "}"), "invalidBaseURL"},
        {script(sourceWithoutBase + " baseUrl = \"https://s.example.org/a b\"\n}"), "invalidBaseURL"},
        {script("versionCode = 1_000\n" + standardSource), "invalidVersionCode"},
        {script("versionCode = 1.5\n" + standardSource), "invalidVersionCode"},
        {script("versionCode = \"5\"\n" + standardSource), "invalidVersionCode"},
        {script("versionCode = 9223372036854775808\n" + standardSource), "invalidVersionCode"},
        {script(standardSource + "\n" + standardSource), "multipleSourceBlocks"},
        {script("name = \"S\""), "missingLiteral(\"source\")"},
        {script("other {\n" + standardSource + "\n}"), "missingLiteral(\"source\")"},
        {script("source {\n name = \"S\"\n baseUrl = \"https://s.example.org\"\n}"), "missingLiteral(\"lang\")"},
        {script("source {\n name = \"S\"\n lang = 5\n baseUrl = \"https://s.example.org\"\n}"), "missingLiteral(\"lang\")"},
        {script("source {\n lang = \"en\"\n baseUrl = \"https://s.example.org\"\n}"), "missingLiteral(\"name\")"},
        {"android {\n keiyoushi {\n" + standardSource + "\n }\n}\n", "missingKeiyoushiBlock"},
        {"keiyoushi = 1\n", "missingKeiyoushiBlock"},
        {"{\nkeiyoushi {\n" + standardSource + "\n}\n", "missingKeiyoushiBlock"},
        {"keiyoushi {\n name = \"unclosed\n", "unterminatedString(line: 2)"},
        // Checks run in order: the version code is read only after the base URL.
        {script("versionCode = 1.5\nsource {\n name = \"S\"\n lang = \"en\"\n}"), "invalidBaseURL"},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        EXPECT_EQ(failure(source), expected);
    }
}

TEST(KeiyoushiBuildManifestParser, NamedBlocksAndAssignments) {
    // The two numbers are the byte and token limits. Of the three `a` names, only the two followed
    // by braces are blocks, even with line breaks before the brace, and the bare trailing `a` is
    // not.
    auto tokens = KotlinLexer::tokenize("a { x = 1 } b { } a\n\n{ y = \"s\" z = w } a", 1000, 1000);
    auto blocks = KeiyoushiBuildManifestParser::findNamedBlocks("a", tokens);
    ASSERT_EQ(blocks.size(), 2u);
    // In the second block only y is kept, because w is not a literal. The text is the literal
    // without its quotes.
    auto assignments = KeiyoushiBuildManifestParser::readAssignments(blocks[1]);
    ASSERT_EQ(assignments.size(), 1u);
    EXPECT_EQ(assignments.at("y")->text, "s");
    EXPECT_EQ(KeiyoushiBuildManifestParser::readAssignments(blocks[0]).at("x")->text, "1");
}

TEST(KeiyoushiSourceMetadata, JSONCoding) {
    // ContentWarning.X is accepted, and only the member name "X" is stored.
    auto metadata = parse(script("versionCode = 2\ncontentWarning = ContentWarning.X\n" + standardSource));
    auto json = metadata.toJSON();
    // Sorted keys and unescaped slashes make the expected text exact. The second encoding below
    // shows that absent optionals are left out rather than written as null.
    EXPECT_EQ(writeJSON(json, {.sortedKeys = true, .unescapedSlashes = true}),
              R"({"baseURL":"https://s.example.org","contentWarning":"X","language":"en","name":"S","versionCode":2})");
    EXPECT_EQ(KeiyoushiSourceMetadata::fromJSON(JSONField(json)), metadata);

    auto bare = parse(script(standardSource));
    EXPECT_EQ(writeJSON(bare.toJSON(), {.sortedKeys = true, .unescapedSlashes = true}),
              R"({"baseURL":"https://s.example.org","language":"en","name":"S"})");

    try {
        decodeJSON(R"({"name":"S","language":"en","baseURL":"https://s example.org"})",
                   [](const JSONField& field) { return KeiyoushiSourceMetadata::fromJSON(field); });
        FAIL();
    } catch (const JSONDecodingError& error) {
        // The error names the failing field: a base URL containing a space does not decode.
        EXPECT_EQ(error.description(), "JSON decoding failed at baseURL: Invalid URL string.");
    }
}

TEST(KeiyoushiBuildManifestParser, BrokenKotlinFixture) {
    auto contents = testing::readFile(testing::fixturePath("keiyoushi-mini/src/en/brokenstring/Broken.kt"));
    try {
        KotlinLexer::tokenize(contents, KotlinLexer::standardMaximumBytes, KotlinLexer::standardMaximumTokens);
        FAIL() << "lexed";
    } catch (const KotlinLexerError& error) {
        EXPECT_EQ(error, KotlinLexerError::unterminatedString(3));
        EXPECT_EQ(error.description(), "unterminatedString(line: 3)");
    }
}

}  // namespace
}  // namespace karvel
