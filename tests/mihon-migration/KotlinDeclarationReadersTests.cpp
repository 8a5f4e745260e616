/*
 * Checks the token-level Kotlin readers against tables. Every test lexes a source string with the
 * standard lexer limits and passes the tokens to readClassDeclarations, collectOverrideNames or
 * one of MihonSourceAnalyzer's readers. It then compares the names, supertypes, body tokens or
 * property maps that come back. Bodies are flattened by texts into one string, so a whole body is
 * checked in one assertion. Window tests pin the exact token distance at which a reader stops
 * looking ahead. The last test feeds tens of thousands of unclosed or nested declarations, and the
 * readers must still give the results the plain tables imply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mihon-migration/KotlinDeclarationReaders.h"
#include "mihon-migration/KotlinLexer.h"
#include "mihon-migration/MihonSourceAnalyzer.h"

namespace karvel {
namespace {

using Strings = std::vector<std::string>;

// A source that broke the standard byte or token limit would throw KotlinLexerError out of the
// test, so every source here must stay within those limits.
std::vector<KotlinToken> lex(std::string_view text) {
    return KotlinLexer::tokenize(text, KotlinLexer::standardMaximumBytes, KotlinLexer::standardMaximumTokens);
}

/// The body's token texts joined by spaces, newlines shown as "|".
std::string texts(std::span<const KotlinToken> tokens) {
    std::string out;
    for (const auto& token : tokens) {
        // The separator goes only between tokens, so an empty body gives "" and a one-token body
        // gives just that token, as the expected strings assume.
        if (!out.empty()) out += ' ';
        // Newline tokens print as "|" so that line breaks inside a body stay visible; the tokens
        // of "x\ny" would read "x | y".
        out += token.kind == KotlinTokenKind::newline ? "|" : token.text;
    }
    return out;
}

// One table row: a label for SCOPED_TRACE, the Kotlin source, and the declarations expected in
// source order. An empty expected list means the reader must report nothing.
struct ClassCase {
    std::string name;
    std::string source;
    // name, supertypes, body texts per declaration
    std::vector<std::tuple<std::string, Strings, std::string>> expected;
};

// Per this table, readClassDeclarations reports only declarations whose braces close, and it does
// not report classes nested in a body. The body is the tokens strictly between the braces, and a
// class without a brace gets an empty body. Identifiers after a header colon become supertypes,
// sorted and unique, and constructor parameter types count too. A line break ends the header
// unless it follows ':' or ',', sits inside parentheses, or comes before a '{' on a later line. An
// unmatched brace ends the whole reading, so later classes are dropped.
TEST(ReadClassDeclarations, Table) {
    const std::vector<ClassCase> cases = {
        {"nested class is part of the body", "class A : B { class C {} }", {{"A", {"B"}, "class C { }"}}},
        {"brace alone on the next line", "class A : B\n\n{ x }", {{"A", {"B"}, "x"}}},
        {"header then other line", "class A : B\nfun x() { }", {{"A", {"B"}, ""}}},
        {"header broken after colon", "class A :\n B,\n C { y }", {{"A", {"B", "C"}, "y"}}},
        {"constructor colon starts the list", "class A(x: Int) : B() { }", {{"A", {"B", "Int"}, ""}}},
        {"newline inside parentheses", "class A(\n x: Int\n) { z }", {{"A", {"Int"}, "z"}}},
        {"unmatched brace stops the reading", "class A { class B {} \nclass C { }", {}},
        {"unmatched after a good class", "class A { }\nclass B {\nclass C { }", {{"A", {}, ""}}},
        {"unfinished header is dropped", "class A { }\nclass B(", {{"A", {}, ""}}},
        {"keyword needs two following tokens", "class A { }\nclass B", {{"A", {}, ""}}},
        {"name must be an identifier", "class \"A\" { } class D { }", {{"D", {}, ""}}},
        {"supertypes sorted and unique", "class A : Z, B, Z { }", {{"A", {"B", "Z"}, ""}}},
        {"string braces ignored", "class A { \"}\" }", {{"A", {}, "}"}}},
        {"two classes", "class A { }\nclass B : C { d }", {{"A", {}, ""}, {"B", {"C"}, "d"}}},
        {"header ends at a bare newline", "class A\n : B { }", {{"A", {}, ""}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto tokens = lex(testCase.source);
        auto declarations = readClassDeclarations(tokens);
        // ASSERT rather than EXPECT stops the case when the counts differ, so the loop below never
        // indexes past either vector.
        ASSERT_EQ(declarations.size(), testCase.expected.size());
        for (std::size_t i = 0; i < declarations.size(); ++i) {
            EXPECT_EQ(declarations[i].name, std::get<0>(testCase.expected[i]));
            EXPECT_EQ(declarations[i].supertypes, std::get<1>(testCase.expected[i]));
            EXPECT_EQ(texts(declarations[i].body), std::get<2>(testCase.expected[i]));
        }
    }
    // An empty token span must give an empty result rather than fail.
    EXPECT_TRUE(readClassDeclarations({}).empty());
}

TEST(CollectOverrideNames, Table) {
    // The name is taken after val, var or fun, skipping modifiers such as suspend, type parameters
    // and a receiver like String. A line break straight after override, a name that is not an
    // identifier, or running out of tokens gives nothing. The filler rows pin the lookahead: with
    // thirteen words between override and fun, x is found; with fourteen or fifteen, it is not.
    const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
        {"override fun a() = 1", {"a"}},
        {"override\nfun a() = 1", {}},
        {"override val b = 1\noverride var c = 2", {"b", "c"}},
        {"override fun <T> d(x: T) = x", {"d"}},
        {"override fun String.e() = 1", {"e"}},
        {"override suspend fun f() {}", {"f"}},
        {"override val \"g\" = 1", {}},
        {"override a b c d e f g h i j k l m n o fun x()", {}},
        {"override a b c d e f g h i j k l m n fun x()", {}},
        {"override a b c d e f g h i j k l m fun x()", {"x"}},
        {"override fun", {}},
        {"override fun (", {}},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        auto tokens = lex(source);
        // Results are compared as std::set, so neither order nor repeated names matter.
        EXPECT_EQ(collectOverrideNames(tokens), expected);
    }
}

TEST(ReadSourceClassDeclarations, SupertypesAndNesting) {
    auto tokens = lex("class A(x: Int) : Z(), B<C>, Z { inner class D }");
    auto declarations = MihonSourceAnalyzer::readSourceClassDeclarations(tokens);
    // Nested declarations are reported too, in source order: A first, then D from inside A's body.
    ASSERT_EQ(declarations.size(), 2u);
    EXPECT_EQ(declarations[0].name, "A");
    // The constructor's Int is not listed here, B's type argument C is dropped, the parentheses of
    // Z() are skipped, and the repeated Z appears once.
    EXPECT_EQ(declarations[0].supertypes, (Strings{"B", "Z"}));
    EXPECT_EQ(texts(declarations[0].body), "inner class D");
    EXPECT_EQ(declarations[1].name, "D");
    EXPECT_TRUE(declarations[1].supertypes.empty());
    // D has no braces, so it gets an empty body.
    EXPECT_TRUE(declarations[1].body.empty());
}

TEST(ReadSourceClassDeclarations, Table) {
    // Unlike readClassDeclarations, this reader still reports an unclosed body, with an empty
    // body. It also treats object as a keyword, and a string token whose value is class as one
    // too. The name is the first identifier within eight tokens of the keyword: when it is nine
    // tokens away, as in the last row, nothing is reported. For companion object { val ... } that
    // first identifier is val, so the declaration is named val. A colon inside <...> does not
    // start the supertype list, and a colon right before the brace gives no supertypes.
    const std::vector<ClassCase> cases = {
        {"by and where dropped", "class A : B by c where T : D { }", {{"A", {"B", "D", "T", "c"}, ""}}},
        {"generic header colon ignored", "class A<T : Q> : B { }", {{"A", {"B"}, ""}}},
        {"object and companion", "object O : Source { companion object { val x = 1 } }",
         {{"O", {"Source"}, "companion object { val x = 1 }"}, {"val", {}, ""}}},
        {"unclosed body still reported", "class A : B { x", {{"A", {"B"}, ""}}},
        {"name is last token", "class A", {{"A", {}, ""}}},
        {"string keyword counts", "\"class\" X : Y { }", {{"X", {"Y"}, ""}}},
        {"colon right before brace", "class A : { }", {{"A", {}, ""}}},
        {"no identifier within eight tokens", "class ( ( ( ( ( ( ( ( A { }", {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto tokens = lex(testCase.source);
        auto declarations = MihonSourceAnalyzer::readSourceClassDeclarations(tokens);
        ASSERT_EQ(declarations.size(), testCase.expected.size());
        for (std::size_t i = 0; i < declarations.size(); ++i) {
            EXPECT_EQ(declarations[i].name, std::get<0>(testCase.expected[i]));
            EXPECT_EQ(declarations[i].supertypes, std::get<1>(testCase.expected[i]));
            EXPECT_EQ(texts(declarations[i].body), std::get<2>(testCase.expected[i]));
        }
    }
}

TEST(ReadSourceClassDeclarations, HeaderWindowIs300Tokens) {
    // Builds "class A : B , , ... { x }" with the given number of commas between B and the brace.
    auto header = [](int filler) {
        std::string source = "class A : B";
        for (int i = 0; i < filler; ++i) source += " ,";
        return source + " { x }";
    };
    // The name is followed by ":", "B" and the filler; the brace is the 300th token after it.
    auto within = lex(header(297));
    auto declarations = MihonSourceAnalyzer::readSourceClassDeclarations(within);
    ASSERT_EQ(declarations.size(), 1u);
    EXPECT_EQ(declarations[0].supertypes, Strings{"B"});
    EXPECT_EQ(texts(declarations[0].body), "x");

    // With 298 commas the brace is the 301st token after the name, past the window. A is still
    // reported, but without the B it had read and without a body.
    auto beyond = lex(header(298));
    declarations = MihonSourceAnalyzer::readSourceClassDeclarations(beyond);
    ASSERT_EQ(declarations.size(), 1u);
    EXPECT_TRUE(declarations[0].supertypes.empty());
    EXPECT_TRUE(declarations[0].body.empty());
}

TEST(CollectFunctionNames, Table) {
    // The name is the first identifier after fun, so for the extension String.ext it is String.
    // Type parameters are skipped with nested angle brackets counted, and an unclosed <T gives
    // nothing. The name must fall within eight tokens of fun: seven parentheses put soon eighth
    // and it is found, while eight put late ninth and it is not.
    const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
        {"fun <T : Any> name() {}", {"name"}},
        {"fun a() {}\nfun b() {}", {"a", "b"}},
        {"fun String.ext() {}", {"String"}},
        {"x fun", {}},
        {"fun <T", {}},
        {"fun <A<B>> nested()", {"nested"}},
        {"fun ( ( ( ( ( ( ( ( late", {}},
        {"fun ( ( ( ( ( ( ( soon", {"soon"}},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        auto tokens = lex(source);
        EXPECT_EQ(MihonSourceAnalyzer::collectFunctionNames(tokens), expected);
    }
}

TEST(ReadLiteralProperties, Table) {
    using Properties = std::map<std::string, std::string>;
    // The string literal after = is recorded under the property name, and only the first literal
    // counts, so "A" + "B" gives A. A later declaration of the same name overwrites the earlier
    // one. A literal before = is not taken, and neither is one after a line break that follows =.
    // A literal inside a call is taken. The rows with other, with by lazy and no =, and with a
    // number give nothing.
    const std::vector<std::pair<std::string, Properties>> cases = {
        {"override val name = \"A\" + \"B\"", {{"name", "A"}}},
        {"val lang =\n\"en\"", {}},
        {"val baseUrl = \"a\"\nval baseUrl = \"b\"", {{"baseUrl", "b"}}},
        {"val baseURL: String = \"https://x.org\"", {{"baseURL", "https://x.org"}}},
        {"val name \"pre\" = \"post\"", {{"name", "post"}}},
        {"val other = \"x\"", {}},
        {"private val lang by lazy { \"en\" }", {}},
        {"var lang = call(\"en\")", {{"lang", "en"}}},
        {"val lang = 1", {}},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        auto tokens = lex(source);
        EXPECT_EQ(MihonSourceAnalyzer::readLiteralProperties(tokens), expected);
    }
}

TEST(ReadLiteralProperties, ValueWindowEndsBefore32ndToken) {
    auto property = [](int filler) {
        std::string source = "val name =";
        for (int i = 0; i < filler; ++i) source += " x";
        return source + " \"v\"";
    };
    // "=" is the 1st token after the name; the literal is the (filler + 2)th.
    auto within = lex(property(29));
    EXPECT_EQ(MihonSourceAnalyzer::readLiteralProperties(within).count("name"), 1u);
    // With 30 fillers the literal is the 32nd token after the name and falls outside the window,
    // so name is not recorded.
    auto beyond = lex(property(30));
    EXPECT_EQ(MihonSourceAnalyzer::readLiteralProperties(beyond).count("name"), 0u);
}

// Hostile shapes that made the readers quadratic: they must stay quick and give the
// same results as the plain walks.
TEST(DeclarationReaders, HostileInputsStayLinear) {
    std::string openClasses;
    // Each line opens a body that never closes. The source reader still reports all 60,000
    // classes, each with an empty body, while readClassDeclarations stops at the first unmatched
    // brace and reports none.
    for (int i = 0; i < 60'000; ++i) openClasses += "class A {\n";
    auto tokens = lex(openClasses);
    auto declarations = MihonSourceAnalyzer::readSourceClassDeclarations(tokens);
    ASSERT_EQ(declarations.size(), 60'000u);
    EXPECT_TRUE(declarations.front().body.empty());
    EXPECT_TRUE(readClassDeclarations(tokens).empty());

    std::string nested;
    // Nested 60,000 deep, the outermost body is every token except its own class, A and {, and the
    // final }. That gives tokens.size() - 4, and the innermost body is empty.
    for (int i = 0; i < 60'000; ++i) nested += "class A {";
    for (int i = 0; i < 60'000; ++i) nested += "}";
    tokens = lex(nested);
    declarations = MihonSourceAnalyzer::readSourceClassDeclarations(tokens);
    ASSERT_EQ(declarations.size(), 60'000u);
    EXPECT_EQ(declarations[0].body.size(), tokens.size() - 4);
    EXPECT_EQ(declarations[59'999].body.size(), 0u);
    // readClassDeclarations reports only the outermost class, with that same body.
    auto top = readClassDeclarations(tokens);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].body.size(), tokens.size() - 4);

    std::string openFunctions;
    // Each fun opens a type parameter list that never closes, so no name is found anywhere.
    for (int i = 0; i < 100'000; ++i) openFunctions += "fun <";
    tokens = lex(openFunctions);
    EXPECT_TRUE(MihonSourceAnalyzer::collectFunctionNames(tokens).empty());
}

}  // namespace
}  // namespace karvel
