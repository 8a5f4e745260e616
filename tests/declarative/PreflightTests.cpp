/*
 * Tests preflight steps, which run in order before a search's main request. Each step sends a
 * request, parses the answer as JSON or HTML, may select one record, and extracts named outputs.
 * Later steps and the main endpoint can then use those outputs as placeholders.
 * definitionWithSteps builds a search whose query item t is filled from the output token. The
 * tests check the order of requests through the fake network's keys, and check that a failing step
 * stops everything before the main request is sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

// A search whose main request carries the preflight output "token" as query item t.
JSONValue definitionWithSteps(std::string_view steps) {
    auto definition = baseDefinition();
    setJSON(definition, "search.endpoint", R"({"url": "https://example.com/search", "query": {"t": "{token}"}})");
    setJSON(definition, "search.preflight", steps);
    return definition;
}

// A single JSON step that reads the top-level "token" member into the output of the same name,
// which feeds t.
const char* const tokenStep = R"([{"id": "s", "endpoint": {"url": "https://example.com/token"}, "format": "json",
                                   "extract": {"token": {"path": "token"}}}])";

}  // namespace

// A missing preflight list and an empty one both lead to the main request alone.
TEST(Preflight, WithoutStepsOneRequestIsSent) {
    SourceUnderTest source(baseDefinition());
    source.network->answer("https://example.com/search?q=x", R"({"items": []})");
    source->search("x", {}, 1);
    EXPECT_EQ(source.network->keys(), std::vector<std::string>{"https://example.com/search?q=x"});

    auto definition = baseDefinition();
    setJSON(definition, "search.preflight", "[]");
    SourceUnderTest empty(definition);
    empty.network->answer("https://example.com/search?q=x", R"({"items": []})");
    empty->search("x", {}, 1);
    EXPECT_EQ(empty.network->requests.size(), 1u);
}

// The empty extract still needs the record data.x to exist, and a body that isn't JSON also fails;
// both errors reach the search caller.
TEST(Preflight, AStepWithoutOutputsStillSendsParsesAndSelectsItsRecord) {
    auto definition = baseDefinition();
    setJSON(definition, "search.preflight", R"([{"id": "s", "endpoint": {"url": "https://example.com/warmup"},
        "format": "json", "record": "data.x", "extract": {}}])");
    SourceUnderTest source(definition);
    source.network->answer("https://example.com/warmup", R"({"data": {"x": {}}})");
    source.network->answer("https://example.com/search?q=x", R"({"items": [{"id": "1", "title": "T"}]})");
    EXPECT_EQ(source->search("x", {}, 1).items.size(), 1u);
    EXPECT_EQ(source.network->keys(),
              (std::vector<std::string>{"https://example.com/warmup", "https://example.com/search?q=x"}));

    source.network->answer("https://example.com/warmup", R"({"data": {}})");
    EXPECT_EQ(errorOf([&] { source->search("x", {}, 1); }), parseFailed("JSON object path not found: data.x"));
    source.network->answer("https://example.com/warmup", "not json");
    EXPECT_EQ(errorOf([&] { source->search("x", {}, 1); }), parseFailed("Unable to parse json document"));
}

// token copies a's output through valueName. This works only because outputs are evaluated in byte
// order of their names, and "a" comes before "token".
TEST(Preflight, OutputsRunInByteOrderOfTheirNames) {
    // b reads a's output, so a must already be in the values.
    SourceUnderTest ordered(definitionWithSteps(R"([{"id": "s", "endpoint": {"url": "https://example.com/token"},
        "format": "json", "extract": {"token": {"valueName": "a"}, "a": {"path": "v"}}}])"));
    ordered.network->answer("https://example.com/token", R"({"v": "A"})");
    ordered.network->answer("https://example.com/search?t=A", R"({"items": []})");
    EXPECT_EQ(errorOf([&] { ordered->search("x", {}, 1); }), "");

    // The "long" member is 4097 bytes, one over the scalar limit. The first output in byte order
    // to fail sets the error, and "Z" (0x5A) sorts before "a" (0x61).
    struct Case {
        std::string extract, expected;
    } cases[] = {
        // Both fail; a's failure is the one reported.
        {R"({"b": {"path": "long"}, "a": {"path": "missing"}})", parseFailed("Required field is missing")},
        {R"({"a": {"path": "long"}, "b": {"path": "missing"}})",
         parseFailed("Preflight output exceeds scalar limit: a")},
        // "Z" sorts before "a".
        {R"({"a": {"path": "missing"}, "Z": {"path": "long"}})",
         parseFailed("Preflight output exceeds scalar limit: Z")},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(definitionWithSteps(R"([{"id": "s", "endpoint": {"url": "https://example.com/token"},
            "format": "json", "extract": )" + c.extract + "}]"));
        source.network->answer("https://example.com/token", R"({"long": ")" + std::string(4097, 'x') + "\"}");
        EXPECT_EQ(errorOf([&] { source->search("x", {}, 1); }), c.expected) << c.extract;
        // Only the step's own request went out; the failure stopped the search before its main
        // request.
        EXPECT_EQ(source.network->requests.size(), 1u);
    }
}

// Each name clashes with a value that already exists: the built-in pageIndex, the filter genre
// exposed as filter_genre, and the provider's secret value. The output is refused before the main
// request.
TEST(Preflight, AnOutputMayNotReplaceAnExistingValue) {
    struct Case {
        std::string name;
        std::vector<SourceFilter> filters;
        DeclarativeExecutionContext context;
    } cases[] = {
        {"pageIndex", {}, {}},
        {"filter_genre", {{"genre", "x"}}, {}},
        {"secret", {}, {{{"secret", "s"}}, std::nullopt}},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(definitionWithSteps(R"([{"id": "s", "endpoint": {"url": "https://example.com/token"},
            "format": "json", "extract": {")" + c.name + R"(": {"path": "v"}}}])"));
        source.provider->fixed = c.context;
        source.network->answer("https://example.com/token", R"({"v": "1"})");
        EXPECT_EQ(errorOf([&] { source->search("x", c.filters, 1); }),
                  parseFailed("Preflight output shadows an existing value: " + c.name));
        EXPECT_EQ(source.network->requests.size(), 1u) << c.name;
    }
}

// first's output key fills the path of second's URL. second parses HTML, selects #t as its record
// and reads its data-token attribute into token.
TEST(Preflight, ALaterStepUsesAnEarlierStepsOutput) {
    SourceUnderTest source(definitionWithSteps(R"([
        {"id": "first", "endpoint": {"url": "https://example.com/first"}, "format": "json",
         "extract": {"key": {"path": "k"}}},
        {"id": "second", "endpoint": {"url": "https://example.com/second/{key}"}, "format": "html",
         "record": "#t", "extract": {"token": {"attribute": "data-token"}}}])"));
    source.network->answer("https://example.com/first", R"({"k": "k1"})");
    source.network->answer("https://example.com/second/k1", R"(<div id="t" data-token="tok"></div>)");
    source.network->answer("https://example.com/search?t=tok", R"({"items": []})");
    EXPECT_EQ(errorOf([&] { source->search("x", {}, 1); }), "");
    EXPECT_EQ(source.network->keys(), (std::vector<std::string>{"https://example.com/first",
                                                                 "https://example.com/second/k1",
                                                                 "https://example.com/search?t=tok"}));
}

// Numbers are formatted as numberText does: integers without a decimal point, 1e15 in exponent
// form, and -0.0 as 0. Strings are trimmed, and blank strings count as missing. An array gives its
// first element untrimmed, and an empty first element counts as missing. The limit is 4096 bytes
// inclusive: 2049 copies of the two-byte é make 4098 bytes.
TEST(Preflight, OutputValuesBecomeOneLineOfText) {
    struct Case {
        std::string json;  // the "token" member of the step's answer
        std::string expected;  // the main request's t, or the failure
    } cases[] = {
        {"3", "3"},
        {"3.5", "3.5"},
        {"999999999999999", "999999999999999"},
        {"1e15", "1e+15"},
        {"-0.0", "0"},
        {"true", "true"},
        {R"(" padded\n")", "padded"},
        {R"("  \n")", parseFailed("Required field is missing")},
        {R"([" x ", "y"])", " x "},
        {R"(["", "y"])", parseFailed("Required field is missing")},
        {"[]", parseFailed("Required field is missing")},
        {"null", parseFailed("Required field is missing")},
        {"\"" + std::string(4096, 'a') + "\"", std::string(4096, 'a')},
        {"\"" + std::string(4097, 'a') + "\"", parseFailed("Preflight output exceeds scalar limit: token")},
        // 2,049 two-byte characters are over the limit, which counts bytes.
        {"\"" + [] { std::string s; for (int i = 0; i < 2049; ++i) s += "\xC3\xA9"; return s; }() + "\"",
         parseFailed("Preflight output exceeds scalar limit: token")},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(definitionWithSteps(tokenStep));
        const std::string tokenAnswer = R"({"token": )" + c.json + "}";
        // Answers come from a callback: the token URL gets the scripted member and every other
        // request gets an empty item list.
        source.network->answering = [&](const RequestDescriptor& request) {
            if (request.url.text() == "https://example.com/token") return FakeAnswer{tokenAnswer, {}, {}};
            return FakeAnswer{R"({"items": []})", {}, {}};
        };
        const std::string failure = errorOf([&] { source->search("x", {}, 1); });
        // Expected texts that begin with "parseFailed" are failures, which must stop after the
        // step's request. The others are the t value of the second request.
        if (c.expected.rfind("parseFailed", 0) == 0) {
            EXPECT_EQ(failure, c.expected) << c.json.substr(0, 40);
            EXPECT_EQ(source.network->requests.size(), 1u);
        } else {
            EXPECT_EQ(failure, "") << c.json.substr(0, 40);
            ASSERT_EQ(source.network->requests.size(), 2u);
            EXPECT_EQ(source.network->queryValue(1, "t"), c.expected) << c.json.substr(0, 40);
        }
    }
}
