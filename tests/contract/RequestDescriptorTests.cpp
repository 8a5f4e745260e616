/*
 * Tests RequestDescriptor decoding and encoding: the defaults for absent keys, null handling,
 * rejected shapes, query items given as a list or a map, sorting in the map constructor, and key
 * count and round trips when encoding. It also tests equality rules and that NetworkResponse needs
 * all four of its keys. decodingFailure turns any thrown Error into its description, so a failing
 * case only has to differ from "decoded".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/NetworkResponse.h"
#include "contract/RequestDescriptor.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

RequestDescriptor decodeRequest(std::string_view text) {
    return decodeJSON(text, [](const JSONField& f) { return RequestDescriptor::fromJSON(f); });
}

std::string decodingFailure(std::string_view text) {
    try {
        decodeRequest(text);
    } catch (const Error& error) {
        return error.description();
    }
    return "decoded";
}

std::vector<std::string> names(const RequestDescriptor& request) {
    std::vector<std::string> result;
    for (const auto& item : request.queryItems) result.push_back(item.name);
    return result;
}

// Absent keys default to GET, no query items or headers, no body, a 30 second timeout and
// redirects limited to the same allowed domain. Retries are a single attempt with codes 429 and
// 500 to 504, except 501. The protocol cache policy and kind data also apply.
TEST(RequestDescriptorTests, ARequestNamingOnlyItsAddressTakesTheDefaults) {
    const auto request = decodeRequest(R"({"url":"https://a.example/x"})");
    EXPECT_EQ(request.url.text(), "https://a.example/x");
    EXPECT_EQ(request.method, HTTPMethod::get);
    EXPECT_TRUE(request.queryItems.empty());
    EXPECT_TRUE(request.headers.empty());
    EXPECT_FALSE(request.body.has_value());
    EXPECT_EQ(request.timeout, 30);
    EXPECT_EQ(request.redirectPolicy, RedirectPolicy::sameAllowedDomain);
    EXPECT_EQ(request.retryPolicy.maximumAttempts, 1);
    EXPECT_EQ(request.retryPolicy.retryableStatusCodes, (std::set<std::int64_t>{429, 500, 502, 503, 504}));
    EXPECT_EQ(request.cachePolicy, SourceCachePolicy::useProtocolCachePolicy);
    EXPECT_EQ(request.kind, RequestKind::data);
    EXPECT_FALSE(request.sessionID.has_value());
}

// Null behaves like an absent key for every optional field except queryItems, where null fails
// decoding.
TEST(RequestDescriptorTests, NullTakesTheDefaultExceptForQueryItems) {
    const auto request = decodeRequest(
        R"({"url":"https://a.example/x","method":null,"headers":null,"body":null,"timeout":null,
            "redirectPolicy":null,"retryPolicy":null,"cachePolicy":null,"kind":null,"sessionID":null})");
    EXPECT_EQ(request, decodeRequest(R"({"url":"https://a.example/x"})"));
    EXPECT_NE(decodingFailure(R"({"url":"https://a.example/x","queryItems":null})"), "decoded");
}

// The method and kind spellings are case-sensitive. The timeout must be a number and header values
// strings. Each query item needs a value, and retryPolicy needs its codes. The body must be
// base64, sessionID a string, and url a parsable address.
TEST(RequestDescriptorTests, DecodingFailures) {
    const char* failing[] = {
        R"({})",
        R"({"url":null})",
        R"({"url":"https://a.example/x","method":"get"})",
        R"({"url":"https://a.example/x","kind":"Image"})",
        R"({"url":"https://a.example/x","redirectPolicy":"any"})",
        R"({"url":"https://a.example/x","timeout":"30"})",
        R"({"url":"https://a.example/x","headers":{"a":1}})",
        R"({"url":"https://a.example/x","queryItems":[{"name":"a"}]})",
        R"({"url":"https://a.example/x","queryItems":{"a":1}})",
        R"({"url":"https://a.example/x","queryItems":"a=1"})",
        R"({"url":"https://a.example/x","retryPolicy":{"maximumAttempts":2}})",
        R"({"url":"https://a.example/x","body":"not base64!"})",
        R"({"url":"https://a.example/x","sessionID":7})",
        R"({"url":"not a url"})",
    };
    for (const char* text : failing) EXPECT_NE(decodingFailure(text), "decoded") << text;
    EXPECT_EQ(decodeRequest(R"({"url":"https://a.example/x","method":"POST"})").method, HTTPMethod::post);
}

// The map form is sorted by name, so b then a becomes a then b. The list form keeps its order and
// its duplicate names.
TEST(RequestDescriptorTests, QueryItemsAsListOrMap) {
    EXPECT_EQ(names(decodeRequest(R"({"url":"https://a.example/","queryItems":{"b":"1","a":"2"}})")),
              (std::vector<std::string>{"a", "b"}));
    const auto listed = decodeRequest(
        R"({"url":"https://a.example/","queryItems":[{"name":"b","value":"1"},{"name":"a","value":"2"},{"name":"b","value":"3"}]})");
    EXPECT_EQ(names(listed), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(listed.queryItems[2].value, "3");
    EXPECT_TRUE(decodeRequest(R"({"url":"https://a.example/","queryItems":{}})").queryItems.empty());
    EXPECT_TRUE(decodeRequest(R"({"url":"https://a.example/","queryItems":[]})").queryItems.empty());
}

// Code points order these names as B (0x42), b (0x62), f (0x66), then é (0xE9). The decomposed e
// plus acute therefore follows f.
TEST(RequestDescriptorTests, TheMapConstructorSortsByName) {
    const URL url = *URL::parse("https://a.example/");
    auto make = [&](const RequestDescriptor::QueryMap& map) {
        return RequestDescriptor(url, HTTPMethod::get, map, {}, std::nullopt, 30,
                                 RedirectPolicy::deny, RetryPolicy::standard(),
                                 SourceCachePolicy::reloadIgnoringCache, RequestKind::data, std::nullopt);
    };
    EXPECT_EQ(names(make({{"q", "x"}, {"page", "2"}})), (std::vector<std::string>{"page", "q"}));
    EXPECT_TRUE(make({}).queryItems.empty());
    // Upper case before lower case, as code points go; composed names sort as composed.
    EXPECT_EQ(names(make({{"b", ""}, {"B", ""}, {"e\u0301", ""}, {"f", ""}})),
              (std::vector<std::string>{"B", "b", "f", "e\u0301"}));
}

// The absent body and sessionID are left out, leaving nine keys. The writer escapes slashes as \/.
// The written text decodes back to an equal request.
TEST(RequestDescriptorTests, EncodingWritesNineKeysAndReadsBackEqual) {
    const auto request = decodeRequest(R"({"url":"https://a.example/x"})");
    const auto encoded = request.toJSON();
    ASSERT_TRUE(encoded.isObject());
    EXPECT_EQ(encoded.object().size(), 9u);
    EXPECT_EQ(encoded.find("body"), nullptr);
    EXPECT_EQ(encoded.find("sessionID"), nullptr);
    const auto text = writeJSON(encoded, {});
    EXPECT_EQ(text,
              R"({"url":"https:\/\/a.example\/x","method":"GET","queryItems":[],"headers":{},"timeout":30,)"
              R"("redirectPolicy":"sameAllowedDomain","retryPolicy":{"maximumAttempts":1,)"
              R"("retryableStatusCodes":[429,500,502,503,504]},"cachePolicy":"useProtocolCachePolicy","kind":"data"})");
    EXPECT_EQ(decodeRequest(text), request);
}

// A fractional timeout and base64 body "aGk=" ("hi") decode. The retry codes are deduplicated and
// written in ascending order, and all eleven keys are present.
TEST(RequestDescriptorTests, AFullRequestRoundTrips) {
    const auto request = decodeRequest(
        R"({"url":"https://a.example/x","method":"POST","queryItems":[{"name":"z","value":"1"},{"name":"a","value":"2"}],
            "headers":{"Referer":"https://a.example/"},"body":"aGk=","timeout":12.5,"redirectPolicy":"deny",
            "retryPolicy":{"maximumAttempts":3,"retryableStatusCodes":[503,429,503]},
            "cachePolicy":"returnCacheElseLoad","kind":"image","sessionID":"s1"})");
    EXPECT_EQ(request.body, std::optional<Bytes>("hi"));
    EXPECT_EQ(request.retryPolicy.retryableStatusCodes, (std::set<std::int64_t>{429, 503}));
    const auto encoded = request.toJSON();
    EXPECT_EQ(encoded.object().size(), 11u);
    EXPECT_EQ(writeJSON(*encoded.find("retryPolicy"), {}),
              R"({"maximumAttempts":3,"retryableStatusCodes":[429,503]})");
    EXPECT_EQ(decodeRequest(writeJSON(encoded, {})), request);
}

// Query item order affects equality, but retry code order does not. Canonically equivalent header
// values are equal. Header name case and URL host case both make requests differ.
TEST(RequestDescriptorTests, Equality) {
    const auto a = decodeRequest(
        R"({"url":"https://a.example/","queryItems":[{"name":"a","value":"1"},{"name":"b","value":"2"}],
            "retryPolicy":{"maximumAttempts":1,"retryableStatusCodes":[500,429]}})");
    const auto reordered = decodeRequest(
        R"({"url":"https://a.example/","queryItems":[{"name":"b","value":"2"},{"name":"a","value":"1"}],
            "retryPolicy":{"maximumAttempts":1,"retryableStatusCodes":[500,429]}})");
    const auto codesReordered = decodeRequest(
        R"({"url":"https://a.example/","queryItems":[{"name":"a","value":"1"},{"name":"b","value":"2"}],
            "retryPolicy":{"maximumAttempts":1,"retryableStatusCodes":[429,500]}})");
    EXPECT_NE(a, reordered);
    EXPECT_EQ(a, codesReordered);
    EXPECT_EQ(decodeRequest(R"({"url":"https://a.example/","headers":{"X":"caf\u00e9"}})"),
              decodeRequest(R"({"url":"https://a.example/","headers":{"X":"cafe\u0301"}})"));
    EXPECT_NE(decodeRequest(R"({"url":"https://a.example/","headers":{"X":"a"}})"),
              decodeRequest(R"({"url":"https://a.example/","headers":{"x":"a"}})"));
    EXPECT_NE(decodeRequest(R"({"url":"https://a.example/"})"),
              decodeRequest(R"({"url":"https://A.example/"})"));
}

// Base64 "PGI+" decodes to "<b>". Leaving out any one of statusCode, headers, body or finalURL
// throws JSONDecodingError.
TEST(NetworkResponseTests, RequiresEveryKeyAndRoundTrips) {
    auto decode = [](std::string_view text) {
        return decodeJSON(text, [](const JSONField& f) { return NetworkResponse::fromJSON(f); });
    };
    const auto response = decode(
        R"({"statusCode":200,"headers":{"Content-Type":"text/html"},"body":"PGI+","finalURL":"https://a.example/y"})");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "<b>");
    EXPECT_EQ(response.finalURL.text(), "https://a.example/y");
    EXPECT_EQ(decode(writeJSON(response.toJSON(), {})), response);
    for (const char* text : {R"({"headers":{},"body":"","finalURL":"https://a.example/"})",
                             R"({"statusCode":200,"body":"","finalURL":"https://a.example/"})",
                             R"({"statusCode":200,"headers":{},"finalURL":"https://a.example/"})",
                             R"({"statusCode":200,"headers":{},"body":""})"}) {
        EXPECT_THROW(decode(text), JSONDecodingError) << text;
    }
}

}  // namespace
}  // namespace karvel
