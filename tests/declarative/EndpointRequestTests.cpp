/*
 * Tests how a decoded EndpointTemplate turns into a RequestDescriptor for a set of operation
 * values, and how a context provider's values are merged into those values. Requests are built
 * with no session unless one is passed to request. Failures are captured as SourceError
 * descriptions and compared with parseFailed texts. The cases cover which check fires first, URL
 * building from static, dynamic and base-relative forms, one-pass placeholder expansion, query,
 * header, body and form content with request defaults, and the limits on context keys, counts and
 * value sizes.
 */
#include <gtest/gtest.h>

#include "declarative/DeclarativeExecutionContext.h"
#include "declarative/EndpointTemplate.h"
#include "declarative/TemplateExpansion.h"
#include "EngineSupport.h"

using namespace karvel;
using karvel::testing::decodeFrom;
using karvel::testing::parseFailed;
using karvel::testing::sourceErrorOf;

namespace {

// Passing std::nullopt as the session leaves sessionID unset.
RequestDescriptor requestOf(std::string_view endpoint, const OperationValues& values) {
    return decodeFrom<EndpointTemplate>(endpoint).request(values, std::nullopt);
}

// Returns "" when the request builds without throwing.
std::string failureOf(std::string_view endpoint, const OperationValues& values) {
    return sourceErrorOf([&] { requestOf(endpoint, values); });
}

}  // namespace

TEST(EndpointRequest, FailuresInTheirOrder) {
    // Each value feeds one failure case: the bad ones carry plain http, a fragment, user info or
    // excess length, and the base variants carry a path, a query or http.
    OperationValues values{{"q", "x"},
                           {"http", "http://a.example/x"},
                           {"fragment", "https://a.example/x#f"},
                           {"user", "https://u:p@a.example/x"},
                           {"long", "https://a.example/" + std::string(4079, 'a')},
                           {"dyn", "https://a.example/a"},
                           {"base", "https://a.example"},
                           {"basePath", "https://a.example/a"},
                           {"baseQuery", "https://a.example/?x=1"},
                           {"baseHTTP", "http://a.example"}};
    ASSERT_EQ(values["long"].size(), 4097u);
    // The first four cases fail structurally. They give url with urlValue, neither of them,
    // urlValue with baseURLValue, or body with form. In the missing-template case, the URL's
    // {query} is reported rather than the query map's {alsoMissing}. A base-relative url must
    // start with a single "/", and the base value must be https with no path or query. A form
    // content-type header carrying a charset is rejected.
    struct Case {
        std::string endpoint;
        std::string expected;
    } cases[] = {
        {R"({"url":"https://a.example","urlValue":"dyn"})", "Invalid endpoint configuration"},
        {R"({})", "Invalid endpoint configuration"},
        {R"({"urlValue":"dyn","baseURLValue":"base"})", "Invalid endpoint configuration"},
        {R"({"url":"https://a.example","body":"b","form":{}})", "Invalid endpoint configuration"},
        {R"({"urlValue":"missing"})", "Invalid dynamic endpoint URL"},
        {R"({"urlValue":"http"})", "Invalid dynamic endpoint URL"},
        {R"({"urlValue":"fragment"})", "Invalid dynamic endpoint URL"},
        {R"({"urlValue":"user"})", "Invalid dynamic endpoint URL"},
        {R"({"urlValue":"long"})", "Invalid dynamic endpoint URL"},
        {R"({"urlValue":"dyn","urlValueSuffix":"/p"})", "Invalid endpoint suffix"},
        {R"({"urlValue":"dyn","urlValueSuffix":"a..b"})", "Invalid endpoint suffix"},
        {R"({"urlValue":"dyn","urlValueSuffix":")" + std::string(65, 'a') + "\"}", "Invalid endpoint suffix"},
        {R"({"url":"https://a.example/{query}","query":{"a":"{alsoMissing}"}})", "Missing template value: query"},
        {R"({"url":"https://a example/"})", "Invalid endpoint URL"},
        {R"({"url":"x","baseURLValue":"base"})", "Invalid dynamic base URL"},
        {R"({"url":"//x","baseURLValue":"base"})", "Invalid dynamic base URL"},
        {R"({"url":"/x","baseURLValue":"basePath"})", "Invalid dynamic base URL"},
        {R"({"url":"/x","baseURLValue":"baseQuery"})", "Invalid dynamic base URL"},
        {R"({"url":"/x","baseURLValue":"baseHTTP"})", "Invalid dynamic base URL"},
        {R"({"url":"https://a.example","form":{"a":"1"}})", "Form endpoint must use POST"},
        {R"({"url":"https://a.example","method":"POST","form":{"a":"1"},
             "headers":{"content-type":"application/x-www-form-urlencoded; charset=utf-8"}})",
         "Invalid form content type"},
    };
    // Messages are compared in parseFailed form, so each case checks both the error kind and its
    // details.
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.endpoint, values), parseFailed(c.expected)) << c.endpoint;
}

TEST(EndpointRequest, BuildsURLs) {
    OperationValues values{{"q", "a/b c?é"},         {"slash", "https://a.example/a/"},
                           {"plain", "https://a.example/a"}, {"query", "https://a.example/s?q=1"},
                           {"base", "https://example.com:8443"}};
    // expandTemplate with escaping on percent-encodes "/", space and "?" but leaves "é" raw. The
    // built URL below then shows é as %C3%A9.
    EXPECT_EQ(expandTemplate("https://example.com/s/{q}", values, true), "https://example.com/s/a%2Fb%20c%3Fé");
    struct Case {
        std::string endpoint;
        std::string url;
    } cases[] = {
        {R"({"url":"https://example.com/s/{q}"})", "https://example.com/s/a%2Fb%20c%3F%C3%A9"},
        {R"({"urlValue":"slash","urlValueSuffix":".json"})", "https://a.example/a.json"},
        {R"({"urlValue":"plain","urlValueSuffix":"p"})", "https://a.example/a/p"},
        {R"({"urlValue":"slash","urlValueSuffix":"p"})", "https://a.example/a/p"},
        {R"({"urlValue":"query"})", "https://a.example/s?q=1"},
        {R"({"url":"/api/{q}","baseURLValue":"base"})", "https://example.com:8443/api/a%2Fb%20c%3F%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(requestOf(c.endpoint, values).url.text(), c.url) << c.endpoint;
}

// Only names that look like identifiers are replaced, so {1a}, {} and {a-b} stay literal.
// Expansion is a single pass: {a} yields "{b}", which is not expanded again. An unclosed "{b" and
// a stray "}" are copied as they are.
TEST(EndpointRequest, ExpandsPlaceholdersOnce) {
    OperationValues values{{"a", "{b}"}, {"b", "B"}};
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"{1a}{}{a-b}", "{1a}{}{a-b}"}, {"{a}{b}", "{b}B"}, {"x{b", "x{b"}, {"{b}}", "B}"},
    };
    for (const auto& c : cases) EXPECT_EQ(expandTemplate(c.text, values, false), c.expected) << c.text;
}

TEST(EndpointRequest, QueryHeadersBodyAndDefaults) {
    auto request = requestOf(R"({"url":"https://a.example/","query":{"b":"2","a":"","Z":"1"},
        "queryItems":[{"name":"z","value":"{q}"},{"name":"e","value":""}],
        "headers":{"X-Q":"{q}"},"body":"q={q}","timeout":12.5})",
                             {{"q", "a b&c"}});
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& item : request.queryItems) items.emplace_back(item.name, item.value);
    // Query-map entries come out in byte order of their names (Z before a before b), followed by
    // queryItems in listed order. Empty values are kept, and expanded values are stored unescaped.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"Z", "1"}, {"a", ""}, {"b", "2"}, {"z", "a b&c"}}));
    EXPECT_EQ(request.headers.at("X-Q"), "a b&c");
    EXPECT_EQ(request.body, "q=a b&c");
    EXPECT_EQ(request.timeout, 12.5);
    // These are the request defaults when the template sets none: one attempt under the standard
    // retry policy, the protocol cache policy, data kind and no session.
    EXPECT_EQ(request.redirectPolicy, RedirectPolicy::sameAllowedDomain);
    EXPECT_EQ(request.retryPolicy, RetryPolicy::standard());
    EXPECT_EQ(request.retryPolicy.maximumAttempts, 1);
    EXPECT_EQ(request.cachePolicy, SourceCachePolicy::useProtocolCachePolicy);
    EXPECT_EQ(request.kind, RequestKind::data);
    EXPECT_FALSE(request.sessionID);
    // A session passed to request becomes the descriptor's sessionID.
    auto withSession = decodeFrom<EndpointTemplate>(R"({"url":"https://a.example/"})").request({}, "s1");
    EXPECT_EQ(withSession.sessionID, "s1");
}

TEST(EndpointRequest, FormBodies) {
    auto form = requestOf(R"({"url":"https://a.example/","method":"POST","form":{"b":"x y","a":"1&2"}})", {});
    // Form fields are written in name order with "&" and space percent-encoded, and the form
    // Content-Type is added when no such header is given.
    EXPECT_EQ(form.body, "a=1%262&b=x%20y");
    EXPECT_EQ(form.headers.at("Content-Type"), "application/x-www-form-urlencoded");
    // An existing form content-type in any letter case is kept as written, with no second header
    // added. An empty form gives an empty body.
    auto written = requestOf(R"({"url":"https://a.example/","method":"POST","form":{},
        "headers":{"content-type":"Application/X-WWW-Form-URLEncoded"}})", {});
    EXPECT_EQ(written.body, "");
    EXPECT_EQ(written.headers.size(), 1u);
    EXPECT_EQ(written.headers.at("content-type"), "Application/X-WWW-Form-URLEncoded");
}

namespace {

// Returns the same context on every call and ignores the manifest, which is why a default
// SourceManifest is enough here.
class FixedProvider final : public DeclarativeContextProviding {
public:
    explicit FixedProvider(DeclarativeExecutionContext context) : context_(std::move(context)) {}
    DeclarativeExecutionContext context(const SourceManifest&) override { return context_; }

private:
    DeclarativeExecutionContext context_;
};

// Loads a context with the given values and no session over base, returning "" when loading
// succeeds.
std::string contextFailure(std::map<std::string, std::string> contextValues, const OperationValues& base = {}) {
    FixedProvider provider({std::move(contextValues), std::nullopt});
    return sourceErrorOf([&] { loadExecutionContext(base, SourceManifest{}, provider); });
}

}  // namespace

TEST(ExecutionContext, MergesUnderLimits) {
    EmptyDeclarativeContextProvider empty;
    // With no provider values, the operation values pass through unchanged and no session is set.
    auto loaded = loadExecutionContext({{"query", "x"}}, SourceManifest{}, empty);
    EXPECT_EQ(loaded.values, (OperationValues{{"query", "x"}}));
    EXPECT_FALSE(loaded.sessionID);

    std::map<std::string, std::string> many;
    // Keys k0 to k63 make 64 entries, which load; adding k64 makes 65, which is refused.
    for (int i = 0; i < 64; ++i) many["k" + std::to_string(i)] = "v";
    EXPECT_EQ(contextFailure(many), "");
    many["k64"] = "v";
    EXPECT_EQ(contextFailure(many), parseFailed("Too many context values"));

    // Keys starting with "_" or a digit, containing "-", empty, or 65 characters long are refused.
    // Letters, digits and "_" after a leading letter, up to 64 characters, load.
    for (const auto& key : std::vector<std::string>{"_token", "1a", "a-b", "", "a" + std::string(64, 'b')})
        EXPECT_EQ(contextFailure({{key, "v"}}), parseFailed("Invalid declarative context")) << key;
    for (const auto& key : std::vector<std::string>{"token", "A1_b", "a" + std::string(63, 'b')})
        EXPECT_EQ(contextFailure({{key, "v"}}), "") << key;
    // A context key that collides with an operation value is refused; the same key loads when
    // there is no collision.
    EXPECT_EQ(contextFailure({{"query", "v"}}, {{"query", "x"}}), parseFailed("Invalid declarative context"));
    EXPECT_EQ(contextFailure({{"query", "v"}}), "");
    EXPECT_EQ(contextFailure({{"a", std::string(4096, 'x')}}), "");
    std::string twoByte;
    // 2049 copies of the two-byte "é" are 4098 bytes. That is refused while 4096 "x" load, so
    // value size is counted in bytes, not characters.
    for (int i = 0; i < 2049; ++i) twoByte += "é";
    EXPECT_EQ(contextFailure({{"a", twoByte}}), parseFailed("Invalid declarative context"));

    // A context holding only a session still loads and carries the session through.
    FixedProvider sessionOnly({{}, "session"});
    EXPECT_EQ(loadExecutionContext({}, SourceManifest{}, sessionOnly).sessionID, "session");
}
