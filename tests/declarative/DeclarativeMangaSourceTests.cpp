/*
 * Tests DeclarativeMangaSource through SourceUnderTest, which pairs the source with a fake network
 * and a context provider. The tests cover construction-time validation, unsupported interface
 * operations, HTML nested in a JSON field, error passthrough, and context values and sessions
 * across runs. They also cover preserving a requested id and the failure texts of details parsing.
 * Each test edits the fixture through setJSON paths, answers URLs on the fake network, and
 * compares results or errorOf text.
 */
#include <gtest/gtest.h>

#include <string>

#include "declarative/DeclarativeMangaSource.h"
#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

// Output names are numbered across all steps so they never repeat: stepsJSON(2, 1) gives steps s0
// and s1 with outputs out0 and out1. A single step is named plain "s" to match the expected error
// text.
std::string stepsJSON(int steps, int outputsPerStep) {
    std::string json = "[";
    int output = 0;
    for (int s = 0; s < steps; ++s) {
        if (s) json += ",";
        json += R"({"id": ")" + std::string(steps == 1 ? "s" : "s" + std::to_string(s)) +
                R"(", "endpoint": {"url": "https://example.com/step"}, "format": "json", "extract": {)";
        for (int o = 0; o < outputsPerStep; ++o, ++output) {
            if (o) json += ",";
            json += "\"out" + std::to_string(output) + R"(": {"path": "v"})";
        }
        json += "}}";
    }
    return json + "]";
}

}  // namespace

TEST(DeclarativeMangaSource, ConstructionValidatesRequestsPerOperationAndOutputsPerStep) {
    // Four steps plus the main request exceed 4, and 17 outputs exceed 16. Three steps with 16
    // outputs each (48 distinct names) pass, because the output limit applies per step; an empty
    // expected text means construction succeeds.
    struct Case {
        int steps, outputs;
        std::string expected;
    } cases[] = {
        {4, 1, R"(tooManyRequests(operation: "search", maximum: 4))"},
        {1, 17, R"(tooManyOutputs(step: "s", maximum: 16))"},
        {3, 16, ""},
    };
    for (const auto& c : cases) {
        auto definition = baseDefinition();
        setJSON(definition, "search.preflight", stepsJSON(c.steps, c.outputs));
        EXPECT_EQ(errorOf([&] { SourceUnderTest source(definition); }), c.expected) << c.steps << " " << c.outputs;
    }
}

TEST(DeclarativeMangaSource, OperationsTheDefinitionCannotServeKeepTheInterfaceDefaults) {
    SourceUnderTest source(baseDefinition());
    // Each default raises unsupportedOperation without sending a request or asking the provider,
    // as the checks below confirm.
    EXPECT_EQ(errorOf([&] { source->home(); }), "unsupportedOperation");
    EXPECT_EQ(errorOf([&] { source->listings(); }), "unsupportedOperation");
    EXPECT_EQ(errorOf([&] { source->latest(1); }), "unsupportedOperation");
    EXPECT_EQ(errorOf([&] { source->authenticate(); }), "unsupportedOperation");
    EXPECT_TRUE(source->filters().empty());
    EXPECT_TRUE(source->settings().empty());
    EXPECT_FALSE(source->resolveURL(*URL::parse("https://example.com/m/1")));
    EXPECT_TRUE(source.network->requests.empty());
    EXPECT_EQ(source.provider->calls, 0);
    EXPECT_EQ(source->manifest().id, "en.example");
}

TEST(DeclarativeMangaSource, HTMLFieldIsParsedAgainAsHTMLAgainstTheFinalURL) {
    auto definition = baseDefinition();
    setJSON(definition, "search", R"({
      "endpoint": {"url": "https://old.example.com/search"}, "format": "json", "htmlField": "body", "records": "a",
      "manga": {"id": {"attribute": "abs:href"}, "title": {}}})");
    SourceUnderTest source(definition);
    source.network->answer("https://old.example.com/search", R"({"body": "<a href=\"/m/1\">x</a>"})",
                           "https://example.com/after/redirect");
    auto page = source->search("x", {}, 1);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].id, "https://example.com/m/1");
    EXPECT_EQ(page.items[0].title, "x");

    // A number, an array, a missing key and null are all reported the same way as a missing HTML
    // field.
    for (const char* body : {R"({"body": 3})", R"({"body": ["<a href=\"/m/1\">x</a>"]})", R"({"other": "<a>"})",
                             R"({"body": null})"}) {
        source.network->answer("https://old.example.com/search", body);
        EXPECT_EQ(errorOf([&] { source->search("x", {}, 1); }), parseFailed("HTML field not found: body")) << body;
    }
}

TEST(DeclarativeMangaSource, NetworkErrorsReachTheCallerUnchanged) {
    auto definition = baseDefinition();
    SourceUnderTest plain(definition);
    plain.network->fail("https://example.com/search?q=x", SourceError::contentUnavailable());
    EXPECT_EQ(errorOf([&] { plain->search("x", {}, 1); }), "contentUnavailable");
    plain.network->fail("https://example.com/manga/1", SourceError::rateLimited(120));
    EXPECT_EQ(errorOf([&] { plain->manga("1"); }), "rateLimited(retryAfter: Optional(120.0))");

    setJSON(definition, "search.preflight", R"([{"id": "s", "endpoint": {"url": "https://example.com/token"},
        "format": "json", "extract": {"token": {"path": "token"}}}])");
    SourceUnderTest withPreflight(definition);
    withPreflight.network->fail("https://example.com/token", SourceError::contentUnavailable());
    EXPECT_EQ(errorOf([&] { withPreflight->search("x", {}, 1); }), "contentUnavailable");
    // The preflight failure ends the run before the main search request is sent.
    EXPECT_EQ(withPreflight.network->requests.size(), 1u);
}

TEST(DeclarativeMangaSource, ContextValuesAndSessionReachEveryRequestOfARun) {
    auto definition = baseDefinition();
    setJSON(definition, "search.endpoint", R"({"url": "https://example.com/search", "query": {"t": "{token}"}})");
    setJSON(definition, "search.preflight", R"([{"id": "s", "endpoint": {"url": "https://example.com/step/{token}"},
        "format": "json", "extract": {"key": {"path": "k"}}}])");
    SourceUnderTest source(definition);
    // Each search runs one step and one main request, so two searches send 4 requests; all of them
    // carry the provider's session, and {token} in both URLs is filled with "abc".
    source.provider->fixed = {{{"token", "abc"}}, "session-1"};
    source.network->answer("https://example.com/step/abc", R"({"k": "v"})");
    source.network->answer("https://example.com/search?t=abc", R"({"items": []})");
    source->search("q", {}, 1);
    source->search("q", {}, 1);
    ASSERT_EQ(source.network->requests.size(), 4u);
    for (const auto& request : source.network->requests) EXPECT_EQ(request.sessionID, "session-1");
    // Every run asks the provider again.
    EXPECT_EQ(source.provider->calls, 2);

    // A context value named query collides with the search input and is refused before any
    // request; the unchanged count below confirms nothing was sent.
    source.provider->fixed = {{{"query", "x"}}, std::nullopt};
    EXPECT_EQ(errorOf([&] { source->search("q", {}, 1); }), parseFailed("Invalid declarative context"));
    source.provider->error = SourceError::unauthorized();
    EXPECT_EQ(errorOf([&] { source->search("q", {}, 1); }), "unauthorized");
    EXPECT_EQ(source.network->requests.size(), 4u);
}

TEST(DeclarativeMangaSource, DetailsPreserveTheRequestedIDWithoutEvaluatingTheIDRule) {
    auto definition = baseDefinition();
    // The id rule would fail: join refuses a text.
    setJSON(definition, "manga.manga.id", R"({"path": "title", "transforms": [{"kind": "join", "argument": ","}]})");
    // With preserveInputID, the returned id is the requested " x " untouched, while the URL
    // carries it percent-encoded as %20x%20.
    setJSON(definition, "manga.preserveInputID", "true");
    SourceUnderTest source(definition);
    source.network->answer("https://example.com/manga/%20x%20", R"({"title": "T"})");
    auto manga = source->manga(" x ");
    EXPECT_EQ(manga.id, " x ");
    EXPECT_EQ(manga.title, "T");

    // Without preserveInputID, the id rule runs and its join error becomes the failure.
    setJSON(definition, "manga.preserveInputID", "false");
    SourceUnderTest failing(definition);
    failing.network->answer("https://example.com/manga/%20x%20", R"({"title": "T"})");
    EXPECT_EQ(errorOf([&] { failing->manga(" x "); }), parseFailed("join requires strings and a separator"));
}

TEST(DeclarativeMangaSource, DetailsFailures) {
    auto definition = baseDefinition();
    SourceUnderTest plain(definition);
    // An empty id counts as a missing required field.
    plain.network->answer("https://example.com/manga/1", R"({"id": "", "title": "T"})");
    EXPECT_EQ(errorOf([&] { plain->manga("1"); }), parseFailed("Required field is missing"));
    plain.network->answer("https://example.com/manga/1", R"({"id": "7", "title": "T"})");
    EXPECT_EQ(plain->manga("1").id, "7");

    // A context value may not replace the operation's "id"; nothing is sent.
    plain.provider->fixed = {{{"id", "2"}}, std::nullopt};
    const auto sent = plain.network->requests.size();
    EXPECT_EQ(errorOf([&] { plain->manga("1"); }), parseFailed("Invalid declarative context"));
    EXPECT_EQ(plain.network->requests.size(), sent);

    // The record path is taken literally, not filled from the values.
    setJSON(definition, "manga.record", R"("{id}")");
    SourceUnderTest literal(definition);
    literal.network->answer("https://example.com/manga/x", R"({"x": {"id": "1", "title": "T"}})");
    EXPECT_EQ(errorOf([&] { literal->manga("x"); }), parseFailed("JSON object path not found: {id}"));

    // A dotted record path descends through nested objects: data.x selects the object under data.
    setJSON(definition, "manga.record", R"("data.x")");
    SourceUnderTest missing(definition);
    missing.network->answer("https://example.com/manga/1", R"({"data": {}})");
    EXPECT_EQ(errorOf([&] { missing->manga("1"); }), parseFailed("JSON object path not found: data.x"));
    missing.network->answer("https://example.com/manga/1", R"({"data": {"x": {"id": "9", "title": "T"}}})");
    EXPECT_EQ(missing->manga("1").id, "9");
}

TEST(DeclarativeMangaSource, HTMLDetailsRecordPathThatMatchesNothingIsTheWholeDocument) {
    auto definition = baseDefinition();
    setJSON(definition, "manga", R"({"endpoint": {"url": "https://example.com/manga/{id}"}, "format": "html",
        "record": "div.missing", "manga": {"id": {"path": "#id"}, "title": {"path": "h1"},
        "coverURL": {"path": "img", "attribute": "src"}}})");
    SourceUnderTest source(definition);
    source.network->answer("https://example.com/manga/1",
                           R"(<html><body><h1>Title</h1><p id="id">m1</p><img src="c.jpg"></body></html>)",
                           "https://cdn.example.com/titles/1");
    auto manga = source->manga("1");
    EXPECT_EQ(manga.id, "m1");
    EXPECT_EQ(manga.title, "Title");
    ASSERT_TRUE(manga.coverURL);
    EXPECT_EQ(manga.coverURL->text(), "https://cdn.example.com/titles/c.jpg");
}
