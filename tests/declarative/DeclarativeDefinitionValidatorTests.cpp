/*
 * Pins how DeclarativeDefinitionValidator judges definitions, mostly through verdict tables built
 * on the shared fixture. The tests cover the validator's limits, the text and equality of its
 * errors, and the accepted schema range. They also cover the request count per operation, step
 * identifiers and output names, endpoint combinations with their schema gates, query item bounds,
 * and which urlValueSuffix strings are accepted. Several rows hold two faults at once, so the
 * order in which checks run is part of what these tests fix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declarative/DeclarativeDefinitionValidatorTestSupport.h"
#include "declarative/URLValueSuffix.h"

namespace karvel {
namespace {

using namespace karvel::testing;
using Kind = DeclarativeDefinitionError::Kind;

TEST(DeclarativeDefinitionValidator, KeepsItsLimits) {
    // Limits are given as designated initializers; each named field replaces its default, here 4
    // requests and 16 outputs.
    const DeclarativeDefinitionValidator named({.maximumRequestsPerOperation = 2, .maximumOutputsPerStep = 3});
    EXPECT_EQ(named.maximumRequestsPerOperation(), 2);
    EXPECT_EQ(named.maximumOutputsPerStep(), 3);
    // This build's: 4 requests per operation, 16 outputs per step.
    const DeclarativeDefinitionValidator validator;
    EXPECT_EQ(validator.maximumRequestsPerOperation(), 4);
    EXPECT_EQ(validator.maximumOutputsPerStep(), 16);
}

TEST(DeclarativeDefinitionValidator, ErrorsDescribeThemselvesByTheirTextualForm) {
    using E = DeclarativeDefinitionError;
    // Each pair holds an error, built through a factory or straight from a Kind, and the exact
    // text it must describe itself with. String arguments are quoted with escapes, so the id 1"a
    // renders as invalidStepID("1\"a").
    const std::vector<std::pair<E, std::string>> cases = {
        {E::unsupportedSchema(7), "unsupportedSchema(7)"},
        {E::unsupportedSchema(-1), "unsupportedSchema(-1)"},
        {E::tooManyRequests("search", 4), "tooManyRequests(operation: \"search\", maximum: 4)"},
        {E::invalidStepID("1\"a"), "invalidStepID(\"1\\\"a\")"},
        {E::duplicateStepID("s"), "duplicateStepID(\"s\")"},
        {E::invalidOutputName("a b"), "invalidOutputName(\"a b\")"},
        {E::duplicateOutputName("x"), "duplicateOutputName(\"x\")"},
        {E::tooManyOutputs("s", 16), "tooManyOutputs(step: \"s\", maximum: 16)"},
        {E::outputShadowsInput("page"), "outputShadowsInput(\"page\")"},
        {E::tooManyTransforms(8), "tooManyTransforms(maximum: 8)"},
        {E::invalidTransform(ExtractionTransformKind::trim),
         "invalidTransform(DocumentParsing.ExtractionTransformKind.trim)"},
        {E::invalidTransform(ExtractionTransformKind::replaceLiteral),
         "invalidTransform(DocumentParsing.ExtractionTransformKind.replaceLiteral)"},
        {E::requiresSchema4("queryItems"), "requiresSchema4(feature: \"queryItems\")"},
        {E::requiresSchema5("collections"), "requiresSchema5(feature: \"collections\")"},
        {E::requiresSchema6("updates"), "requiresSchema6(feature: \"updates\")"},
        {E(Kind::preflightRequiresSchema2), "preflightRequiresSchema2"},
        {E(Kind::transformsRequireSchema2), "transformsRequireSchema2"},
        {E(Kind::invalidEndpoint), "invalidEndpoint"},
        {E(Kind::formRequiresPOST), "formRequiresPOST"},
        {E(Kind::endpointRequiresSchema3), "endpointRequiresSchema3"},
        {E(Kind::extractionRequiresSchema3), "extractionRequiresSchema3"},
        {E(Kind::invalidAttributeFallback), "invalidAttributeFallback"},
        {E(Kind::invalidQueryItems), "invalidQueryItems"},
        {E(Kind::invalidExtractionRule), "invalidExtractionRule"},
        {E(Kind::invalidDateParsing), "invalidDateParsing"},
        {E(Kind::invalidPageSize), "invalidPageSize"},
        {E(Kind::invalidFilterDefinition), "invalidFilterDefinition"},
        {E(Kind::invalidCollection), "invalidCollection"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.description(), text);

    // Equality covers the payload: the same factory with the same argument compares equal, while a
    // different schema gate, transform kind or operation name makes two errors unequal.
    EXPECT_EQ(E::requiresSchema4("latest"), E::requiresSchema4("latest"));
    EXPECT_NE(E::requiresSchema4("latest"), E::requiresSchema6("latest"));
    EXPECT_NE(E::invalidTransform(ExtractionTransformKind::trim), E::invalidTransform(ExtractionTransformKind::first));
    EXPECT_NE(E::tooManyRequests("search", 4), E::tooManyRequests("pages", 4));
}

TEST(DeclarativeDefinitionValidator, AcceptsOnlySchemaVersionsOneToSix) {
    // Every version from 1 through 6 must accept the unchanged fixture.
    for (std::int64_t version = 1; version <= 6; ++version)
        EXPECT_EQ(verdict(baseDefinition(version)), "valid") << version;
    EXPECT_EQ(verdict(baseDefinition(0)), "unsupportedSchema(0)");
    EXPECT_EQ(verdict(baseDefinition(7)), "unsupportedSchema(7)");
    // The version is judged before anything else the definition holds.
    auto faulty = baseDefinition(7);
    // This definition holds two more faults, an empty search URL and four preflight steps, yet
    // only the version error is reported.
    faulty.search.endpoint.url.clear();
    faulty.search.preflight = {step("a"), step("b"), step("c"), step("d")};
    EXPECT_EQ(verdict(faulty), "unsupportedSchema(7)");
}

TEST(DeclarativeDefinitionValidator, BoundsTheRequestsOfEachOperation) {
    // Each operation's own request counts toward the limit. Three steps plus the main request make
    // 4, which is allowed; four steps make 5, which exceeds the default maximum of 4.
    expectVerdicts({
        {"three steps", 2, [](auto& d) { d.search.preflight = {step("a"), step("b"), step("c")}; }, "valid"},
        {"four steps in search", 2,
         [](auto& d) { d.search.preflight = {step("a"), step("b"), step("c"), step("d")}; },
         "tooManyRequests(operation: \"search\", maximum: 4)"},
        {"four steps in pages", 2,
         [](auto& d) { d.pages.preflight = {step("a"), step("b"), step("c"), step("d")}; },
         "tooManyRequests(operation: \"pages\", maximum: 4)"},
        {"four steps in latest", 4,
         [](auto& d) {
             // latest is given a copy of search with its own URL, so the four steps are its only
             // fault.
             d.latest = listing(d);
             d.latest->preflight = {step("a"), step("b"), step("c"), step("d")};
         },
         "tooManyRequests(operation: \"latest\", maximum: 4)"},
        {"v1, empty preflight", 1, [](auto& d) { d.manga.preflight.emplace(); }, "valid"},
        {"v1, one step", 1, [](auto& d) { d.chapters.preflight = {step("a")}; }, "preflightRequiresSchema2"},
        // The version is tested before the count.
        {"v1, four steps", 1, [](auto& d) { d.chapters.preflight = {step("a"), step("b"), step("c"), step("d")}; },
         "preflightRequiresSchema2"},
    });

    // With no request allowed, even an operation without steps is too much.
    const DeclarativeDefinitionValidator none({.maximumRequestsPerOperation = 0});
    // Search is the operation reported when every operation breaks the limit at once.
    EXPECT_EQ(verdict(baseDefinition(1), none), "tooManyRequests(operation: \"search\", maximum: 0)");
    const DeclarativeDefinitionValidator one({.maximumRequestsPerOperation = 1});
    // With no preflight in the fixture, each operation makes exactly one request, which a maximum
    // of 1 allows.
    EXPECT_EQ(verdict(baseDefinition(6), one), "valid");
}

TEST(DeclarativeDefinitionValidator, ChecksStepIdentifiersAndOutputs) {
    // Step ids must be non-empty, must not start with a digit and must not hold a line feed; 301
    // characters are still accepted. Ids must be unique within one operation only. Each step may
    // have at most 16 outputs. An output may not reuse an input name of its own operation: page
    // and offset for search, id for manga, mangaID for chapters, chapterID for pages. Names
    // reserved in one operation are free in the others.
    expectVerdicts({
        {"invalid step id", 2, [](auto& d) { d.search.preflight = {step("1s")}; }, "invalidStepID(\"1s\")"},
        {"empty step id", 2, [](auto& d) { d.search.preflight = {step("")}; }, "invalidStepID(\"\")"},
        {"step id with LF", 2, [](auto& d) { d.search.preflight = {step("s\n")}; }, "invalidStepID(\"s\\n\")"},
        {"long step id", 2, [](auto& d) { d.search.preflight = {step("s" + std::string(300, '_'))}; }, "valid"},
        {"duplicate step id", 2, [](auto& d) { d.manga.preflight = {step("s"), step("s")}; },
         "duplicateStepID(\"s\")"},
        {"same step id in two operations", 2,
         [](auto& d) {
             d.manga.preflight = {step("s", {"a"})};
             d.pages.preflight = {step("s", {"a"})};
         },
         "valid"},
        {"16 outputs", 2, [](auto& d) { d.search.preflight = {step("s", names("o", 16))}; }, "valid"},
        {"17 outputs", 2, [](auto& d) { d.search.preflight = {step("s", names("o", 17))}; },
         "tooManyOutputs(step: \"s\", maximum: 16)"},
        {"invalid output", 2, [](auto& d) { d.search.preflight = {step("s", {"a-b"})}; },
         "invalidOutputName(\"a-b\")"},
        {"search output page", 2, [](auto& d) { d.search.preflight = {step("s", {"page"})}; },
         "outputShadowsInput(\"page\")"},
        {"search output offset", 2, [](auto& d) { d.search.preflight = {step("s", {"offset"})}; },
         "outputShadowsInput(\"offset\")"},
        {"manga output id", 2, [](auto& d) { d.manga.preflight = {step("s", {"id"})}; },
         "outputShadowsInput(\"id\")"},
        {"chapters output mangaID", 2, [](auto& d) { d.chapters.preflight = {step("s", {"mangaID"})}; },
         "outputShadowsInput(\"mangaID\")"},
        {"pages output chapterID", 2, [](auto& d) { d.pages.preflight = {step("s", {"chapterID"})}; },
         "outputShadowsInput(\"chapterID\")"},
        {"manga output page", 2, [](auto& d) { d.manga.preflight = {step("s", {"page", "query"})}; }, "valid"},
        {"latest output page", 4,
         [](auto& d) {
             d.latest = listing(d);
             d.latest->preflight = {step("s", {"page", "query", "offset"})};
         },
         "valid"},
        {"updates output page", 6,
         [](auto& d) {
             d.updates = listing(d);
             d.updates->preflight = {step("s", {"page"})};
         },
         "valid"},
        {"output repeated across steps", 2, [](auto& d) { d.search.preflight = {step("a", {"x"}), step("b", {"x"})}; },
         "duplicateOutputName(\"x\")"},
        {"output in two operations", 2,
         [](auto& d) {
             // Output names must be unique across the steps of one operation, but the same name
             // may appear again in another operation.
             d.search.preflight = {step("a", {"x"})};
             d.manga.preflight = {step("b", {"x"})};
         },
         "valid"},
        {"step named like its output", 2, [](auto& d) { d.search.preflight = {step("token", {"token"})}; }, "valid"},
        // Outputs are taken in ascending order, so the first bad name is reported.
        {"two bad outputs", 2, [](auto& d) { d.search.preflight = {step("s", {"zz-", "b-"})}; },
         "invalidOutputName(\"b-\")"},
    });
}

TEST(DeclarativeDefinitionValidator, ChecksEndpointCombinations) {
    // An endpoint needs exactly one of url and urlValue, and an empty urlValue still counts as
    // set. urlValue excludes baseURLValue. body excludes form even for POST. A urlValueSuffix
    // needs a urlValue. The gates are checked in a fixed order: at v2, the suffix gate (schema 6)
    // is reported before the urlValue gate (schema 3), and a GET form reports formRequiresPOST
    // before any version gate.
    expectVerdicts({
        {"empty url", 1, [](auto& d) { d.search.endpoint.url.clear(); }, "invalidEndpoint"},
        {"url and urlValue", 3, [](auto& d) { d.manga.endpoint.urlValue = "next"; }, "invalidEndpoint"},
        {"urlValue only", 3,
         [](auto& d) {
             d.manga.endpoint.url.clear();
             d.manga.endpoint.urlValue = "next";
         },
         "valid"},
        {"empty urlValue counts as present", 3,
         [](auto& d) {
             d.manga.endpoint.url.clear();
             d.manga.endpoint.urlValue = "";
         },
         "valid"},
        {"urlValue and baseURLValue", 3,
         [](auto& d) {
             d.chapters.endpoint.url.clear();
             d.chapters.endpoint.urlValue = "next";
             d.chapters.endpoint.baseURLValue = "base";
         },
         "invalidEndpoint"},
        {"baseURLValue has no gate", 1, [](auto& d) { d.chapters.endpoint.baseURLValue = "base"; }, "valid"},
        {"body and form", 3,
         [](auto& d) {
             // POST is set so that the body and form clash is the only fault left.
             d.pages.endpoint.method = HTTPMethod::post;
             d.pages.endpoint.body = "";
             d.pages.endpoint.form = std::map<std::string, std::string>{};
         },
         "invalidEndpoint"},
        {"v2 suffix before urlValue gate", 2,
         [](auto& d) {
             d.pages.endpoint.url.clear();
             d.pages.endpoint.urlValue = "next";
             d.pages.endpoint.urlValueSuffix = "chapters/1.json";
         },
         "requiresSchema6(feature: \"endpoint.urlValueSuffix\")"},
        {"suffix with urlValue", 6,
         [](auto& d) {
             d.pages.endpoint.url.clear();
             d.pages.endpoint.urlValue = "next";
             d.pages.endpoint.urlValueSuffix = "chapters/1.json";
         },
         "valid"},
        {"suffix without urlValue", 6, [](auto& d) { d.pages.endpoint.urlValueSuffix = "a"; }, "invalidEndpoint"},
        {"invalid suffix", 6,
         [](auto& d) {
             d.pages.endpoint.url.clear();
             d.pages.endpoint.urlValue = "next";
             d.pages.endpoint.urlValueSuffix = "../a";
         },
         "invalidEndpoint"},
        {"GET with form at v2", 2, [](auto& d) { d.search.endpoint.form = std::map<std::string, std::string>{}; },
         "formRequiresPOST"},
        {"GET with form at v3", 3,
         [](auto& d) { d.search.endpoint.form = std::map<std::string, std::string>{{"q", "{query}"}}; },
         "formRequiresPOST"},
        {"POST form at v2", 2,
         [](auto& d) {
             d.search.endpoint.method = HTTPMethod::post;
             d.search.endpoint.form = std::map<std::string, std::string>{};
         },
         "endpointRequiresSchema3"},
        {"POST form at v3", 3,
         [](auto& d) {
             d.search.endpoint.method = HTTPMethod::post;
             d.search.endpoint.form = std::map<std::string, std::string>{};
         },
         "valid"},
        {"urlValue at v2", 2,
         [](auto& d) {
             d.search.endpoint.url.clear();
             d.search.endpoint.urlValue = "next";
         },
         "endpointRequiresSchema3"},
        {"bad step endpoint", 2,
         [](auto& d) {
             // Preflight step endpoints are held to the same rules as operation endpoints.
             d.pages.preflight = {step("s")};
             d.pages.preflight->front().endpoint.url.clear();
         },
         "invalidEndpoint"},
        {"bad latest browse endpoint", 4,
         [](auto& d) {
             d.latest = listing(d);
             d.latest->browseEndpoint = EndpointTemplate{};
         },
         "invalidEndpoint"},
        // Phase 3 meets a broken browse endpoint before phase 7 could gate it.
        {"bad search browse endpoint at v1", 1, [](auto& d) { d.search.browseEndpoint = EndpointTemplate{}; },
         "invalidEndpoint"},
    });
}

TEST(DeclarativeDefinitionValidator, BoundsQueryItems) {
    // items returns a Change that sets the search endpoint's query items to the given list.
    const auto items = [](std::vector<QueryItemTemplate> list) {
        return [list](DeclarativeSourceDefinition& d) { d.search.endpoint.queryItems = list; };
    };
    // Both lists repeat one item; repeated names are allowed, so only the count decides these two
    // rows.
    const std::vector<QueryItemTemplate> thirtyTwo(32, {"q", "{query}"});
    const std::vector<QueryItemTemplate> thirtyThree(33, {"q", "{query}"});
    // The rules are: at most 32 items; values up to 1024 bytes, where empty values and line feeds
    // are allowed; names from 1 to 64 bytes, with no LF, CR or NUL but spaces allowed. Even an
    // empty list needs schema 4, so the gate depends on the field being set, not on its content.
    expectVerdicts({
        {"empty at v3", 3, items({}), "requiresSchema4(feature: \"queryItems\")"},
        {"empty at v4", 4, items({}), "valid"},
        {"32 items", 4, items(thirtyTwo), "valid"},
        {"33 items", 4, items(thirtyThree), "invalidQueryItems"},
        {"repeated names", 4, items({{"a", "1"}, {"a", "2"}}), "valid"},
        {"empty value", 4, items({{"a", ""}}), "valid"},
        {"1024-byte value", 4, items({{"a", std::string(1024, 'v')}}), "valid"},
        {"1025-byte value", 4, items({{"a", std::string(1025, 'v')}}), "invalidQueryItems"},
        {"value with LF", 4, items({{"a", "x\ny"}}), "valid"},
        {"64-byte name", 4, items({{std::string(64, 'n'), "1"}}), "valid"},
        {"65-byte name", 4, items({{std::string(65, 'n'), "1"}}), "invalidQueryItems"},
        {"empty name", 4, items({{"", "1"}}), "invalidQueryItems"},
        {"name with LF", 4, items({{"a\nb", "1"}}), "invalidQueryItems"},
        {"name with CR", 4, items({{"a\r", "1"}}), "invalidQueryItems"},
        {"name with NUL", 4, items({{std::string("a\0b", 3), "1"}}), "invalidQueryItems"},
        {"name with space", 4, items({{"a b", "1"}}), "valid"},
    });
}

TEST(DeclarativeDefinitionValidator, JudgesURLValueSuffixes) {
    // Suffixes accepted here are 1 to 64 characters built from letters, digits, underscore,
    // hyphen, dot and slash, with a trailing slash allowed. Rejected are a leading slash, ".."
    // anywhere, the empty string, 65 characters, and space, line feed, "?" or non-ASCII
    // characters.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"chapters/1.json", true},
        {"a", true},
        {"a_b-c.d/e", true},
        {std::string(64, 'a'), true},
        {"a/", true},
        {"/a", false},
        {"a..b", false},
        {"", false},
        {std::string(65, 'a'), false},
        {"a b", false},
        {"a\n", false},
        {"a?b", false},
        {"é", false},
    };
    for (const auto& [suffix, valid] : cases)
        EXPECT_EQ(isValidURLValueSuffix(suffix), valid) << suffix;
}

}  // namespace
}  // namespace karvel
