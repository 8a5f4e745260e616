/*
 * Checks the scripted fake transport that the networking tests send requests through. Each respond
 * or fail call adds an answer to a route keyed by method and exact URL, and send looks the route
 * up. The transport plays a route's answers in order and then repeats the last one. It records
 * every call with its request and limits. A body over the byte limit throws a policy violation,
 * and an unscripted request both raises a nonfatal gtest failure and throws; the spi header
 * provides the macro that catches that failure.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "contract/SourceError.h"
#include "networking/URLError.h"
#include "support/FakeHTTPTransport.h"

namespace karvel {
namespace {

using testing::FakeHTTPTransport;

// Builds a request from a URL that the test knows will parse. The dereference relies on that parse
// succeeding.
URLRequest request(std::string_view url, HTTPMethod method = HTTPMethod::get) {
    URLRequest value(*URL::parse(url));
    value.method = method;
    return value;
}

// Sends with a fixed redirect policy, one allowed domain and a default limit of 100 bytes, so each
// test varies only the request and the limit. The recorded-call checks in the first test compare
// against these values.
TransportResponse send(FakeHTTPTransport& transport, const URLRequest& value, std::int64_t limit = 100) {
    return transport.send(value, RedirectPolicy::sameAllowedDomain, {"provider.test"}, limit, CancellationToken());
}

TEST(FakeHTTPTransport, AnswersByMethodAndExactURLAndRecordsEachRequest) {
    FakeHTTPTransport transport;
    // The routes differ by query string and by method, so the POST to page=1 gets its own 201
    // answer and not the GET's "one".
    transport.respond("https://provider.test/a?page=1", "one")
        .respond("https://provider.test/a?page=2", 404)
        .respond(HTTPMethod::post, "https://provider.test/a?page=1", {.status = 201, .body = "posted"});

    URLRequest posted = request("https://provider.test/a?page=1", HTTPMethod::post);
    posted.body = "form";
    posted.setValue("Tessarine/1", "User-Agent");

    EXPECT_EQ(send(transport, request("https://provider.test/a?page=1")).body, "one");
    EXPECT_EQ(send(transport, request("https://provider.test/a?page=2")).response.statusCode, 404);
    const auto answer = send(transport, posted);
    EXPECT_EQ(answer.response.statusCode, 201);
    EXPECT_EQ(answer.body, "posted");
    EXPECT_EQ(answer.response.url.text(), "https://provider.test/a?page=1");

    EXPECT_EQ(transport.requestLines(),
              (std::vector<std::string>{"GET https://provider.test/a?page=1", "GET https://provider.test/a?page=2",
                                        "POST https://provider.test/a?page=1"}));
    const auto calls = transport.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].request, posted);
    EXPECT_EQ(calls[2].maximumResponseBytes, 100);
    EXPECT_EQ(calls[2].allowedDomains, std::set<std::string>{"provider.test"});
}

TEST(FakeHTTPTransport, PlaysARoutesAnswersInOrderAndRepeatsTheLast) {
    FakeHTTPTransport transport;
    // There are two answers on one route. The first send gets 503, and every later send gets the
    // last answer, "ok".
    transport.respond("https://provider.test/r", 503).respond("https://provider.test/r", "ok");
    transport.fail("https://provider.test/down", URLError(URLError::Code::timedOut, "timed out"));
    EXPECT_EQ(send(transport, request("https://provider.test/r")).response.statusCode, 503);
    EXPECT_EQ(send(transport, request("https://provider.test/r")).body, "ok");
    EXPECT_EQ(send(transport, request("https://provider.test/r")).body, "ok");
    EXPECT_THROW(send(transport, request("https://provider.test/down")), URLError);
}

TEST(FakeHTTPTransport, HoldsTheBodyToTheByteLimit) {
    FakeHTTPTransport transport;
    transport.respond("https://provider.test/big", std::string(11, 'x'));
    // With a limit of 11, an 11-byte body passes. With a limit of 10, the same body throws
    // responseTooLarge(11, 10), so the limit is inclusive.
    EXPECT_EQ(send(transport, request("https://provider.test/big"), 11).body.size(), 11u);
    try {
        send(transport, request("https://provider.test/big"), 10);
        ADD_FAILURE() << "no error";
    } catch (const SourceError& error) {
        EXPECT_EQ(error, SourceError::policyViolation(PolicyViolation::responseTooLarge(11, 10)));
    }
}

TEST(FakeHTTPTransport, AnUnscriptedRequestFailsTheTestAndThrows) {
    FakeHTTPTransport transport;
    transport.respond("https://provider.test/a", "a");
    // The failure message names the method and URL, and the request still lands in calls(), so
    // both unscripted sends count toward the two calls checked below.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_THROW(send(transport, request("https://provider.test/b")), std::logic_error),
        "unscripted request GET https://provider.test/b");
    EXPECT_NONFATAL_FAILURE(
        EXPECT_THROW(send(transport, request("https://provider.test/a", HTTPMethod::post)), std::logic_error),
        "unscripted request POST https://provider.test/a");
    EXPECT_EQ(transport.unscripted(),
              (std::vector<std::string>{"GET https://provider.test/b", "POST https://provider.test/a"}));
    EXPECT_EQ(transport.calls().size(), 2u);
}

}  // namespace
}  // namespace karvel
