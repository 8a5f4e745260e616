/*
 * Tests the service that turns a request descriptor and a source manifest into one HTTP response
 * or a described error. A fixture wires a policy gate, a scripted transport and optional session
 * and self-hosted server providers into the service. The gate holds the policy, rate limiter, user
 * agent and fixed clock. The fixture reduces each outcome to a string, so table rows compare one
 * value. The cases cover mapping statuses to errors, building the response from the last head,
 * retries inside one rate slot, cancellation, the self-hosted and session paths, and one real TLS
 * fetch through a loopback server.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "networking/InMemoryNetworkSessionStore.h"
#include "networking/NativeNetworkService.h"
#include "networking/URLError.h"
#include "networking/URLSessionTransport.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedHTTPTransport.h"
#include "support/TestCertificates.h"
#include "support/URLSessionTransportTesting.h"
#include "NetworkTestSupport.h"

namespace karvel {
namespace {

using namespace karvel::testing;
using Fields = std::vector<HTTPHeaderField>;

struct ServiceFixture {
    FixedClock clock{Date{1'000'000}};
    // The transport is shared, so the test keeps scripting it and reading its calls after the
    // service takes its own pointer.
    std::shared_ptr<ScriptedHTTPTransport> transport = std::make_shared<ScriptedHTTPTransport>();
    NativeNetworkService service;

    explicit ServiceFixture(NetworkPolicy policy = frontEndPolicy(),
                            std::shared_ptr<NetworkSessionProviding> sessions = nullptr,
                            std::shared_ptr<SelfHostedServerProviding> servers = nullptr)
        : service(PolicyGate(std::move(policy), std::make_shared<SourceRateLimiter>(), "Tessarine/1", clock), transport,
                  std::move(sessions), std::move(servers)) {}

    /// "200 <body>" for a response, else the error's description.
    std::string outcome(const RequestDescriptor& request, const SourceManifest& manifest = networkManifest(),
                        const CancellationToken& token = CancellationToken()) {
        // Any Error becomes its description, so a row compares one string whether execute returned
        // or threw. Other exception types still escape.
        try {
            auto response = service.execute(request, manifest, token);
            return std::to_string(response.statusCode) + " " + response.body;
        } catch (const Error& error) {
            return error.description();
        }
    }
};

RequestDescriptor withAttempts(std::int64_t attempts) {
    auto request = descriptor("https://example.com/x");
    // Retries statuses 429 and 500, 502, 503 and 504, up to the given number of attempts in all.
    request.retryPolicy = RetryPolicy{attempts, {429, 500, 502, 503, 504}};
    return request;
}

URLError lostConnection() { return URLError(URLError::Code::networkConnectionLost, "connection lost"); }
URLError timedOut() { return URLError(URLError::Code::timedOut, "timed out"); }

TEST(NativeNetworkService, MapsEachStatusToAResponseOrAnError) {
    struct Case {
        std::int64_t status;
        Fields fields;
        std::string expected;
    };
    // In these rows, 2xx and 304 pass through with the body, while 301 and 302 are redirect
    // violations. 403 or 503 becomes challengeRequired only when CF-Mitigated equals "challenge"
    // in any case, or with the first 503 row's Server value but not plain nginx. Retry-After is
    // kept only when the whole value parses as a number, negatives and exponents included.
    // Anything else is unknown, with the status in its details.
    const std::vector<Case> cases = {
        {200, {}, "200 body"},
        {204, {}, "204 body"},
        {304, {}, "304 body"},
        {302, {{"Location", "https://example.com/y"}}, violation("redirectNotAllowed")},
        {301, {}, violation("redirectNotAllowed")},
        {401, {}, "unauthorized"},
        {403, {{"CF-Mitigated", "Challenge"}}, "challengeRequired"},
        {403, {{"cf-mitigated", "challenged"}}, "forbidden"},
        {403, {}, "forbidden"},
        {404, {}, "contentUnavailable"},
        {410, {}, "contentUnavailable"},
        {503, {{"Server", "CloudFlare-nginx"}}, "challengeRequired"},
        {503, {{"CF-Mitigated", "challenge"}}, "challengeRequired"},
        {503, {}, "unknown(details: Optional(\"HTTP 503\"))"},
        {503, {{"Server", "nginx"}}, "unknown(details: Optional(\"HTTP 503\"))"},
        {418, {}, "unknown(details: Optional(\"HTTP 418\"))"},
        {600, {}, "unknown(details: Optional(\"HTTP 600\"))"},
        {100, {}, "unknown(details: Optional(\"HTTP 100\"))"},
        {429, {{"Retry-After", "120"}}, "rateLimited(retryAfter: Optional(120.0))"},
        {429, {{"Retry-After", "1.5"}}, "rateLimited(retryAfter: Optional(1.5))"},
        {429, {{"Retry-After", "-3"}}, "rateLimited(retryAfter: Optional(-3.0))"},
        {429, {{"Retry-After", "1e2"}}, "rateLimited(retryAfter: Optional(100.0))"},
        {429, {{"Retry-After", " 120"}}, "rateLimited(retryAfter: nil)"},
        {429, {{"Retry-After", "120s"}}, "rateLimited(retryAfter: nil)"},
        {429, {{"Retry-After", "120 "}}, "rateLimited(retryAfter: nil)"},
        {429, {{"Retry-After", ""}}, "rateLimited(retryAfter: nil)"},
        {429, {}, "rateLimited(retryAfter: nil)"},
        {429, {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}, "rateLimited(retryAfter: nil)"},
    };
    for (const auto& row : cases) {
        // A fresh fixture for each row, so each row's scripted answer is used alone.
        ServiceFixture fixture;
        fixture.transport->respond(row.status, row.fields, "body");
        EXPECT_EQ(fixture.outcome(descriptor("https://example.com/x")), row.expected) << row.status;
    }
}

TEST(NativeNetworkService, BuildsTheResponseFromTheFinalHead) {
    ServiceFixture fixture;
    fixture.transport->respond(200, {{"Set-Cookie", "a=1"}, {"Content-Type", "text/html"}, {"Set-Cookie", "b=2"}},
                               "<html>", "https://cdn.example.com/final");
    auto response = fixture.service.execute(descriptor("https://example.com/x"), networkManifest());
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "<html>");
    EXPECT_EQ(response.finalURL.text(), "https://cdn.example.com/final");
    // Repeated fields merge into one entry joined by ", ". The final URL comes from the
    // transport's response, not from the request.
    EXPECT_EQ(response.headers, (std::map<std::string, std::string>{{"Content-Type", "text/html"}, {"Set-Cookie", "a=1, b=2"}}));

    ServiceFixture blank;
    blank.transport->then([](const URLRequest&, const CancellationToken&) {
        // A response whose URL is empty reports about:blank as its final URL.
        return TransportResponse{"", HTTPURLResponse(200, URL(), {})};
    });
    EXPECT_EQ(blank.service.execute(descriptor("https://example.com/x"), networkManifest()).finalURL.text(), "about:blank");

    auto calls = fixture.transport->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].redirectPolicy, RedirectPolicy::sameAllowedDomain);
    EXPECT_EQ(calls[0].allowedDomains, (std::set<std::string>{"example.com"}));
    // The service passes 20'971'520 bytes (20 MiB) as the transport's size cap under
    // frontEndPolicy(). It also passes a redirect policy confined to the manifest's domain.
    EXPECT_EQ(calls[0].maximumResponseBytes, 20'971'520);
    EXPECT_EQ(calls[0].request.value("User-Agent"), "Tessarine/1");
}

TEST(NativeNetworkService, RetriesRetryableStatusesAndTransportFailuresWhileAttemptsRemain) {
    struct Case {
        const char* name;
        std::int64_t attempts;
        std::function<void(ScriptedHTTPTransport&)> script;
        std::string expected;
        std::size_t calls;
    };
    // Each row lists the script, the attempt budget, the outcome and the number of transport
    // calls. Retryable statuses, timeouts and lost connections are retried while attempts remain,
    // and the last answer decides the result. 404 and a size violation end after one call even
    // with three attempts. A lost connection or an unreachable host maps to networkUnavailable.
    const std::vector<Case> cases = {
        {"500, 500, 200", 3, [](auto& t) { t.respond(500).respond(500).respond(200, {}, "third"); }, "200 third", 3},
        {"500 three times", 3, [](auto& t) { t.respond(500).respond(500).respond(500); },
         "unknown(details: Optional(\"HTTP 500\"))", 3},
        {"429 three times", 3,
         [](auto& t) {
             // After three 429s the error carries the last answer's Retry-After, 3, not the first
             // one's.
             t.respond(429, {{"Retry-After", "1"}}).respond(429, {{"Retry-After", "2"}}).respond(429, {{"Retry-After", "3"}});
         },
         "rateLimited(retryAfter: Optional(3.0))", 3},
        {"404 once", 3, [](auto& t) { t.respond(404); }, "contentUnavailable", 1},
        {"timeout, then 200", 3, [](auto& t) { t.fail(timedOut()).respond(200, {}, "ok"); }, "200 ok", 2},
        {"timeout three times", 3, [](auto& t) { t.fail(timedOut()).fail(timedOut()).fail(timedOut()); }, "timeout", 3},
        {"lost connection, one attempt", 1, [](auto& t) { t.fail(lostConnection()); }, "networkUnavailable", 1},
        {"lost connection, then 200", 2, [](auto& t) { t.fail(lostConnection()).respond(200, {}, "ok"); }, "200 ok", 2},
        {"host not found twice", 2,
         [](auto& t) {
             t.fail(URLError(URLError::Code::cannotFindHost, "x")).fail(URLError(URLError::Code::cannotConnectToHost, "y"));
         },
         "networkUnavailable", 2},
        {"other failure", 1, [](auto& t) { t.fail(URLError(URLError::Code::other, "SSL certificate problem")); },
         "unknown(details: Optional(\"SSL certificate problem\"))", 1},
        {"too large from the transport", 3,
         [](auto& t) { t.fail(SourceError::policyViolation(PolicyViolation::responseTooLarge(30'000'000, 20'971'520))); },
         violation("responseTooLarge(actual: 30000000, maximum: 20971520)"), 1},
        {"a retryable status on the last attempt", 1, [](auto& t) { t.respond(503); },
         "unknown(details: Optional(\"HTTP 503\"))", 1},
    };
    for (const auto& row : cases) {
        ServiceFixture fixture;
        row.script(*fixture.transport);
        EXPECT_EQ(fixture.outcome(withAttempts(row.attempts)), row.expected) << row.name;
        EXPECT_EQ(fixture.transport->calls().size(), row.calls) << row.name;
    }
}

TEST(NativeNetworkService, ThreeAttemptsTakeOneRateSlot) {
    // With frontEndPolicy(1), the first execute's three attempts pass. The second execute is
    // refused as tooManyRequests, and the transport stays at three calls.
    ServiceFixture fixture(frontEndPolicy(1));
    fixture.transport->respond(500).respond(500).respond(200, {}, "ok");
    EXPECT_EQ(fixture.outcome(withAttempts(3)), "200 ok");
    EXPECT_EQ(fixture.outcome(withAttempts(3)), violation("tooManyRequests"));
    EXPECT_EQ(fixture.transport->calls().size(), 3u);
}

TEST(NativeNetworkService, StartsNoAttemptOnceCancelled) {
    ServiceFixture fixture;
    CancellationToken token;
    // The first attempt cancels the token it was handed and then fails. The service has to see the
    // cancelled token before retrying, so the scripted 200 stays unused.
    fixture.transport->then([&](const URLRequest&, const CancellationToken& given) -> TransportResponse {
        given.cancel();
        throw URLError(URLError::Code::cancelled, "cancelled");
    });
    fixture.transport->respond(200, {}, "must not be reached");
    // A cancelled URLError has no case of its own and comes back as unknown with its message.
    EXPECT_EQ(fixture.outcome(withAttempts(3), networkManifest(), token), "unknown(details: Optional(\"cancelled\"))");
    EXPECT_EQ(fixture.transport->calls().size(), 1u);
    EXPECT_TRUE(token.isCancelled());
}

// Counts lookups so the test can show whether the service asked for a server at all.
struct CountingServerProvider : SelfHostedServerProviding {
    std::optional<SelfHostedServer> answer;
    std::atomic<int> calls{0};
    std::optional<SelfHostedServer> server(const std::string&) override {
        ++calls;
        return answer;
    }
};

TEST(NativeNetworkService, AsksForTheSelfHostedServerOnlyWhenTheManifestDeclaresIt) {
    auto servers = std::make_shared<CountingServerProvider>();
    servers->answer = SelfHostedServer{url("http://192.168.1.5:8080")};
    ServiceFixture fixture(frontEndPolicy(), nullptr, servers);
    fixture.transport->respond(200, {}, "home");
    // Without the selfHostedServer capability, plain http to this address is refused as
    // insecureTransport, and no lookup happens.
    EXPECT_EQ(fixture.outcome(descriptor("http://192.168.1.5:8080/")), violation("insecureTransport"));
    EXPECT_EQ(servers->calls.load(), 0);
    auto selfHosted = networkManifest({"example.com"}, {SourceCapability::network, SourceCapability::selfHostedServer});
    EXPECT_EQ(fixture.outcome(descriptor("http://192.168.1.5:8080/"), selfHosted), "200 home");
    EXPECT_EQ(servers->calls.load(), 1);
    // With the capability, the provider's server matches, and the sent request carries its host in
    // selfHostedHost.
    EXPECT_EQ(fixture.transport->calls().at(0).request.selfHostedHost, "192.168.1.5");
}

TEST(NativeNetworkService, ASessionNeedsAProviderAndItsCookiesAreCapturedBeforeTheSizeCheck) {
    auto cookiesManifest = networkManifest({"example.com"}, {SourceCapability::network, SourceCapability::cookies});
    auto request = descriptor("https://example.com/x");
    request.sessionID = "S";
    ServiceFixture bare;
    // A session ID with no session provider is refused as unauthorized before the transport is
    // called.
    EXPECT_EQ(bare.outcome(request, cookiesManifest), "unauthorized");
    EXPECT_TRUE(bare.transport->calls().empty());

    FixedClock clock{Date{1'000'000}};
    auto store = std::make_shared<InMemoryNetworkSessionStore>(clock);
    // This policy sets the 10-byte response maximum that the violation below reports.
    ServiceFixture fixture(NetworkPolicy(1'048'576, 10, 8192, 64, 256, 4096, 1, 60, 60, 360, 60,
                                         {"accept"}),
                           store);
    auto session = store->registerSession("en.example", {{"Authorization", "Bearer t"}}, std::nullopt);
    request.sessionID = session.sessionID;
    fixture.transport->respond(200, {{"Set-Cookie", "visited=yes; Path=/"}}, "eleven byte");
    fixture.transport->respond(200, {}, "small");
    // The 11-byte body is refused, yet its Set-Cookie was already captured, because the second
    // request sends visited=yes. So capture runs before the size check.
    EXPECT_EQ(fixture.outcome(request, cookiesManifest), violation("responseTooLarge(actual: 11, maximum: 10)"));
    EXPECT_EQ(fixture.outcome(request, cookiesManifest), "200 small");
    auto calls = fixture.transport->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The session's stored Authorization is applied. There is no Cookie yet, because nothing had
    // been captured.
    EXPECT_EQ(calls[0].request.value("Authorization"), "Bearer t");
    EXPECT_EQ(calls[0].request.value("Cookie"), std::nullopt);
    EXPECT_EQ(calls[1].request.value("Cookie"), "visited=yes");

    request.sessionID = "not-registered";
    // An unregistered ID is refused, and the transport's call count stays at two.
    EXPECT_EQ(fixture.outcome(request, cookiesManifest), "unauthorized");
    EXPECT_EQ(fixture.transport->calls().size(), 2u);
}

TEST(NativeNetworkService, FetchesThroughTheRealTransportEndToEnd) {
    // A real HTTPS server on a loopback port answers every exchange with the same plain-text body.
    LoopbackServer server(LoopbackServer::Scheme::https,
                          [](ServerExchange& exchange) { exchange.respond(200, {{"Content-Type", "text/plain"}}, "hello"); });
    auto transport = std::make_shared<URLSessionTransport>(URLSessionConfiguration::ephemeral());
    // The transport trusts the test authority and sends provider.test:443 to the server's port, so
    // the real TLS and policy path runs over loopback.
    URLSessionTransportTesting::trustAuthority(*transport, TestCertificates::shared().authorityFile());
    URLSessionTransportTesting::mapToLoopback(*transport, "provider.test", 443, server.port());
    NativeNetworkService service(PolicyGate(frontEndPolicy(), std::make_shared<SourceRateLimiter>(), "Tessarine/1"),
                                 transport);
    auto response = service.execute(descriptor("https://provider.test/x"), networkManifest({"provider.test"}));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.finalURL.text(), "https://provider.test/x");
    EXPECT_EQ(response.headers.at("Content-Type"), "text/plain");
    auto served = server.requests();
    ASSERT_EQ(served.size(), 1u);
    // The server receives the gate's user agent and the path alone as the request target.
    EXPECT_EQ(served[0].field("User-Agent"), "Tessarine/1");
    EXPECT_EQ(served[0].target, "/x");
}

}  // namespace
}  // namespace karvel
