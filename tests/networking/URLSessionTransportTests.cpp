/*
 * Checks URLSessionTransport, the libcurl-based sender that takes a validated URLRequest and
 * returns a TransportResponse, against a LoopbackServer using HTTPS with a test certificate
 * authority. mappedTransport points the provider.test names at the loopback port and trusts that
 * authority. send passes fixed allowed domains, a response-size limit and a cancellation token.
 * The tests cover response limits, redirect policy and what a redirect keeps, cancellation,
 * timeouts, concurrency, exactly which fields go out, refusal of internal addresses and of values
 * that could split a request, handling of received fields, forced configuration and the mapping of
 * libcurl results to URLError codes.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <unistd.h>

#include "networking/BoundedRequestDelegate.h"
#include "networking/URLError.h"
#include "networking/URLSessionTransport.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"
#include "support/TestSupport.h"
#include "support/URLSessionTransportTesting.h"
#include "NetworkTestSupport.h"

namespace karvel {
namespace {

using namespace karvel::testing;
using namespace std::chrono_literals;
using Scheme = LoopbackServer::Scheme;

// These are the allowed domains the send helper passes; cdn.provider.test lies below them and
// other.test outside.
const std::set<std::string> providerDomains = {"provider.test"};

// A request as the gate would hand it over: a 5-second timeout and only the User-Agent field.
URLRequest request(std::string_view address, HTTPMethod method = HTTPMethod::get) {
    URLRequest made(url(address));
    made.method = method;
    made.timeoutInterval = 5;
    made.headerFields = {{"User-Agent", "Tessarine/1"}};
    return made;
}

/// A transport whose provider.test names reach the loopback server and whose trust
/// includes the test authority.
URLSessionTransport mappedTransport(const LoopbackServer& server, bool trustTestAuthority = true) {
    // Uses an ephemeral configuration with a 5 ms poll interval. Ports 443 and 80 of both names
    // are mapped to the one loopback server, so a redirect naming either standard port reaches it.
    URLSessionTransport transport(URLSessionConfiguration::ephemeral());
    URLSessionTransportTesting::setPollInterval(transport, 5ms);
    if (trustTestAuthority)
        URLSessionTransportTesting::trustAuthority(transport, TestCertificates::shared().authorityFile());
    for (const char* host : {"provider.test", "cdn.provider.test"}) {
        URLSessionTransportTesting::mapToLoopback(transport, host, 443, server.port());
        URLSessionTransportTesting::mapToLoopback(transport, host, 80, server.port());
    }
    return transport;
}

TransportResponse send(URLSessionTransport& transport, const URLRequest& made,
                       RedirectPolicy policy = RedirectPolicy::deny, std::int64_t maximum = 1000,
                       const CancellationToken& token = CancellationToken()) {
    return transport.send(made, policy, providerDomains, maximum, token);
}

/// The URLError code of what `action` throws; fails the test for anything else.
template <class F>
std::optional<URLError::Code> urlErrorOf(F&& action) {
    // A call that throws nothing gives nullopt, which fails any comparison with an expected code;
    // an Error that is not a URLError is reported as a failure here.
    try {
        action();
    } catch (const URLError& error) {
        return error.code();
    } catch (const Error& error) {
        ADD_FAILURE() << "unexpected error: " << error.description();
    }
    return std::nullopt;
}

TEST(URLSessionTransport, HoldsAnnouncedAndStreamedBodiesToTheLimit) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
        const auto& target = exchange.request().target;
        if (target == "/exact") exchange.respond(200, {}, std::string(1000, 'e'));
        else if (target == "/over") exchange.respond(200, {}, std::string(1001, 'o'));
        else if (target == "/chunks250") exchange.respondChunked(200, {}, std::vector<std::string>(4, std::string(250, 'c')), 30ms);
        else if (target == "/chunks300") exchange.respondChunked(200, {}, std::vector<std::string>(4, std::string(300, 'c')), 30ms);
    });
    auto transport = mappedTransport(server);
    // A body of exactly the limit passes and an announced length of 1001 is refused. Four chunks
    // of 250, 1000 in all, pass, while four of 300 are refused with the actual size 1200.
    auto exact = send(transport, request("https://provider.test/exact"));
    EXPECT_EQ(exact.body, std::string(1000, 'e'));
    EXPECT_EQ(exact.response.statusCode, 200);
    EXPECT_EQ(thrownDescription([&] { send(transport, request("https://provider.test/over")); }),
              violation("responseTooLarge(actual: 1001, maximum: 1000)"));
    EXPECT_EQ(send(transport, request("https://provider.test/chunks250")).body, std::string(1000, 'c'));
    EXPECT_EQ(thrownDescription([&] { send(transport, request("https://provider.test/chunks300")); }),
              violation("responseTooLarge(actual: 1200, maximum: 1000)"));
}

TEST(URLSessionTransport, FollowsOnlyTheRedirectsItsPolicyAllows) {
    struct Case {
        const char* name;
        RedirectPolicy policy;
        std::vector<std::string> locations;  // the Location of /a, then of /b
        std::int64_t status;
        std::string finalURL;
    };
    const auto same = RedirectPolicy::sameAllowedDomain, any = RedirectPolicy::anyAllowedDomain,
               deny = RedirectPolicy::deny;
    // A redirect that is not followed returns the 302 itself rather than an error. same follows
    // only to the same host, and any follows to any host within providerDomains. No policy follows
    // a move to http, a second hop is judged against the first host, and user information in a
    // Location is dropped from the followed URL.
    const std::vector<Case> cases = {
        {"same, to another host", same, {"https://cdn.provider.test/b"}, 302, "https://provider.test/a"},
        {"any, to another host", any, {"https://cdn.provider.test/b"}, 200, "https://cdn.provider.test/b"},
        {"deny, to http", deny, {"http://provider.test/b"}, 302, "https://provider.test/a"},
        {"same, to http", same, {"http://provider.test/b"}, 302, "https://provider.test/a"},
        {"any, to http", any, {"http://provider.test/b"}, 302, "https://provider.test/a"},
        {"deny, same host", deny, {"https://provider.test/b"}, 302, "https://provider.test/a"},
        {"same, same host", same, {"https://provider.test/b"}, 200, "https://provider.test/b"},
        {"same, second hop judged by the first host", same, {"/b", "https://cdn.provider.test/c"}, 302,
         "https://provider.test/b"},
        {"any, outside the domains", any, {"https://other.test/"}, 302, "https://provider.test/a"},
        {"any, user information stripped", any, {"https://u:p@cdn.provider.test/b"}, 200, "https://cdn.provider.test/b"},
    };
    for (const auto& row : cases) {
        LoopbackServer server(Scheme::https, [&](ServerExchange& exchange) {
            const auto& target = exchange.request().target;
            if (target == "/a" && row.locations.size() > 0) exchange.respond(302, {{"Location", row.locations[0]}});
            else if (target == "/b" && row.locations.size() > 1) exchange.respond(302, {{"Location", row.locations[1]}});
            else exchange.respond(200, {}, "final " + target);
        });
        auto transport = mappedTransport(server);
        auto result = send(transport, request("https://provider.test/a"), row.policy);
        EXPECT_EQ(result.response.statusCode, row.status) << row.name;
        EXPECT_EQ(result.response.url.text(), row.finalURL) << row.name;
        // No request carries Authorization, so the user information in a Location never becomes
        // credentials.
        for (const auto& served : server.requests()) EXPECT_EQ(served.field("Authorization"), std::nullopt) << row.name;
    }
}

TEST(URLSessionTransport, KeepsCredentialsAndSessionFieldsOnTheirOrigin) {
    struct Case {
        const char* name;
        RedirectPolicy policy;
        std::string location;
        bool followed;
        bool keepsCredentials;
    };
    const auto same = RedirectPolicy::sameAllowedDomain, any = RedirectPolicy::anyAllowedDomain,
               deny = RedirectPolicy::deny;
    // Credentials and session fields survive a hop only to the same host on the same port, with
    // the host compared without regard to case. Moving to port 8443 or to cdn.provider.test strips
    // them, while Accept and User-Agent go on.
    const std::vector<Case> cases = {
        {"deny, same host", deny, "/b", false, false},
        {"deny, other host", deny, "https://cdn.provider.test/b", false, false},
        {"same, same host", same, "/b", true, true},
        {"same, same host in capitals", same, "https://PROVIDER.test/b", true, true},
        {"same, other host", same, "https://cdn.provider.test/b", false, false},
        {"same, same host, other port", same, "https://provider.test:8443/b", true, false},
        {"any, same host", any, "https://provider.test/b", true, true},
        {"any, other host", any, "https://cdn.provider.test/b", true, false},
        {"any, other port", any, "https://provider.test:8443/b", true, false},
    };
    for (const auto& row : cases) {
        LoopbackServer server(Scheme::https, [&](ServerExchange& exchange) {
            if (exchange.request().target == "/a") exchange.respond(302, {{"Location", row.location}});
            else exchange.respond(200, {}, "b");
        });
        auto transport = mappedTransport(server);
        // Port 8443 is mapped too, so the other-port rows reach the same server.
        URLSessionTransportTesting::mapToLoopback(transport, "provider.test", 8443, server.port());
        auto made = request("https://provider.test/a");
        made.headerFields = {{"Accept", "text/html"},         {"Authorization", "Bearer secret"},
                             {"Proxy-Authorization", "Basic x"}, {"X-Session", "token"},
                             {"Cookie", "sid=host-only"},      {"User-Agent", "Tessarine/1"}};
        // Naming Cookie and X-Session as session fields makes a redirect treat them like the
        // credential fields.
        made.sessionFieldNames = {"X-Session", "Cookie"};
        send(transport, made, row.policy);

        auto served = server.requests();
        ASSERT_EQ(served.size(), row.followed ? 2u : 1u) << row.name;
        // The first request always carries the caller's credentials; only a followed hop may lose
        // them.
        EXPECT_EQ(served[0].field("Authorization"), "Bearer secret") << row.name;
        if (!row.followed) continue;
        const auto& second = served[1];
        EXPECT_EQ(second.field("Accept"), "text/html") << row.name;
        EXPECT_EQ(second.field("User-Agent"), "Tessarine/1") << row.name;
        for (const char* name : {"Authorization", "Proxy-Authorization", "X-Session", "Cookie"})
            EXPECT_EQ(second.field(name).has_value(), row.keepsCredentials) << row.name << ": " << name;
    }
}

TEST(URLSessionTransport, GivesUpAfterTenFollowedRedirects) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) { exchange.respond(302, {{"Location", "/a"}}); });
    auto transport = mappedTransport(server);
    try {
        send(transport, request("https://provider.test/a"), RedirectPolicy::anyAllowedDomain);
        FAIL() << "no error";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::Code::other);
        EXPECT_EQ(error.description(), "too many redirects");
    }
    // The server redirects /a to itself forever. Ten redirects are followed, eleven requests reach
    // the server, and the eleventh 302 ends in a too many redirects error of code other.
    EXPECT_EQ(server.requests().size(), 11u);
}

TEST(URLSessionTransport, RewritesAPostOnlyFor301To303) {
    for (int status : {301, 302, 303, 307, 308}) {
        LoopbackServer server(Scheme::https, [&](ServerExchange& exchange) {
            if (exchange.request().target == "/form") exchange.respond(status, {{"Location", "/done"}});
            else exchange.respond(200);
        });
        auto transport = mappedTransport(server);
        auto post = request("https://provider.test/form", HTTPMethod::post);
        post.body = "q=1&r=2";
        post.headerFields = {{"Content-Type", "application/x-www-form-urlencoded"}, {"User-Agent", "Tessarine/1"}};
        send(transport, post, RedirectPolicy::sameAllowedDomain);
        auto served = server.requests();
        ASSERT_EQ(served.size(), 2u) << status;
        bool keeps = status == 307 || status == 308;
        // 301, 302 and 303 turn the POST into a GET without body or Content-Type; 307 and 308
        // repeat the POST as it was.
        EXPECT_EQ(served[1].method, keeps ? "POST" : "GET") << status;
        EXPECT_EQ(served[1].body, keeps ? "q=1&r=2" : "") << status;
        EXPECT_EQ(served[1].field("Content-Type").has_value(), keeps) << status;
    }
}

TEST(URLSessionTransport, EndsOnCancellation) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) { exchange.stall(10s); });
    auto transport = mappedTransport(server);

    // The token is cancelled 100 ms into a 10-second stall, ending the send with cancelled.
    CancellationToken token;
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        token.cancel();
    });
    auto code = urlErrorOf([&] { send(transport, request("https://provider.test/stall"), RedirectPolicy::deny, 1000, token); });
    canceller.join();
    EXPECT_EQ(code, URLError::Code::cancelled);

    // A token cancelled before the send ends it before any connection opens; the pause gives a
    // late connection time to show up in the count.
    std::size_t connectionsBefore = server.connectionCount();
    CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_EQ(urlErrorOf([&] { send(transport, request("https://provider.test/x"), RedirectPolicy::deny, 1000, cancelled); }),
              URLError::Code::cancelled);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.connectionCount(), connectionsBefore);
}

TEST(URLSessionTransport, EndsAnAttemptIdleForItsTimeoutOrLastingFourTimesIt) {
    // Timeouts of 0.5 s: the idle timer ends a silent server, a byte every 0.1 s
    // keeps it from firing, and the whole attempt ends at 2 s.
    struct Case {
        const char* name;
        std::function<void(ServerExchange&)> handler;
        std::optional<std::string> body;  // nothing: the attempt times out
    };
    // Eight bytes take about 0.8 s, longer than the 0.5 s timeout but inside the 2 s deadline, so
    // only a gap between bytes could end that case.
    const std::vector<Case> cases = {
        {"silent", [](ServerExchange& exchange) { exchange.stall(10s); }, std::nullopt},
        {"a byte every 0.1 s, longer than the timeout in all, done within the deadline",
         [](ServerExchange& exchange) { exchange.drip(200, {{"Content-Length", "8"}}, "abcdefgh", 1, 100ms); },
         "abcdefgh"},
        {"a byte every 0.1 s, without end",
         [](ServerExchange& exchange) {
             // 600 bytes at one per 0.1 s would take about 60 s. No gap reaches the 0.5 s idle
             // timeout, but the 2-second limit ends the attempt.
             exchange.drip(200, {{"Content-Length", "600"}}, std::string(600, 'd'), 1, 100ms);
         },
         std::nullopt},
    };
    for (const auto& row : cases) {
        LoopbackServer server(Scheme::https, row.handler);
        auto transport = mappedTransport(server);
        auto slow = request("https://provider.test/slow");
        slow.timeoutInterval = 0.5;
        if (row.body) {
            EXPECT_EQ(send(transport, slow).body, *row.body) << row.name;
        } else {
            EXPECT_EQ(urlErrorOf([&] { send(transport, slow); }), URLError::Code::timedOut) << row.name;
        }
    }
}

TEST(URLSessionTransport, ConcurrentSendsKeepTheirOwnBodies) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
        // Each response is 200 copies of the last character of its target, dripped in pieces of 50
        // every 20 ms, so the two transfers overlap and any mixing of bodies would show.
        std::string body(200, exchange.request().target.back());
        exchange.drip(200, {{"Content-Length", "200"}}, body, 50, 20ms);
    });
    auto transport = mappedTransport(server);
    std::string first, second;
    std::thread a([&] { first = send(transport, request("https://provider.test/x")).body; });
    std::thread b([&] { second = send(transport, request("https://provider.test/y")).body; });
    a.join();
    b.join();
    EXPECT_EQ(first, std::string(200, 'x'));
    EXPECT_EQ(second, std::string(200, 'y'));
}

TEST(URLSessionTransport, SendsExactlyTheGivenFieldsAndNothingOfItsOwnStore) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
        exchange.respond(200, {{"Set-Cookie", "session=1; Path=/"}}, "ok");
    });
    auto transport = mappedTransport(server);
    // Proxy variables point at a closed port: a transport that read them would fail.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"})
        setenv(name, "http://127.0.0.1:9", 1);
    // User information in the address must not become an Authorization field, and the response URL
    // comes back without it.
    auto made = request("https://u:p@provider.test/x", HTTPMethod::post);
    // A 2 MiB body, which must go out without an Expect field.
    made.body = std::string(2 * 1024 * 1024, 'b');
    made.headerFields = {{"Referer", "https://provider.test/r"},
                         {"Accept", "text/html"},
                         {"Accept-Language", ""},
                         {"X-Requested-With", "XMLHttpRequest"},
                         {"User-Agent", "Tessarine/1"}};
    auto first = send(transport, made, RedirectPolicy::deny, 1000);
    // The second send would carry a Cookie if the transport kept the Set-Cookie of the first.
    auto second = send(transport, made, RedirectPolicy::deny, 1000);
    // Cleared before the checks, so an assertion that returns early cannot leave the variables set
    // for later tests.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
    EXPECT_EQ(first.response.url.text(), "https://provider.test/x");

    auto served = server.requests();
    ASSERT_EQ(served.size(), 2u);
    for (const auto& seen : served) {
        HeaderList given;
        for (const auto& [name, value] : seen.fields)
            if (name != "Host" && name != "Content-Length" && name != "Content-Type") given.emplace_back(name, value);
        const HeaderList expected = {{"Referer", "https://provider.test/r"},
                                     {"Accept", "text/html"},
                                     {"Accept-Language", ""},
                                     {"X-Requested-With", "XMLHttpRequest"},
                                     {"User-Agent", "Tessarine/1"}};
        EXPECT_EQ(given, expected);
        EXPECT_EQ(seen.field("Cookie"), std::nullopt);
        EXPECT_EQ(seen.field("Authorization"), std::nullopt);
        EXPECT_EQ(seen.field("Expect"), std::nullopt);
        EXPECT_EQ(seen.body.size(), 2u * 1024 * 1024);
    }
}

TEST(URLSessionTransport, RefusesFieldsThatCouldSplitTheRequestBeforeConnecting) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) { exchange.respond(200); });
    auto transport = mappedTransport(server);
    struct Case {
        HTTPHeaderField field;
        std::string expected;
    };
    // CR, LF or NUL in a value, and CR LF in a name, are refused, with the name shown escaped. The
    // server counts no connection, so these checks run before connecting.
    const std::vector<Case> cases = {
        {{"X-Session", "a\r\nX: 1"}, violation("headerValueNotAllowed(\"X-Session\")")},
        {{"X-Session", "a\nb"}, violation("headerValueNotAllowed(\"X-Session\")")},
        {{"X-Session", std::string("a\0b", 3)}, violation("headerValueNotAllowed(\"X-Session\")")},
        {{"X-Bad\r\nInjected", "1"}, violation("headerNotAllowed(\"X-Bad\\r\\nInjected\")")},
    };
    for (const auto& row : cases) {
        auto made = request("https://provider.test/x");
        made.headerFields.insert(made.headerFields.begin(), row.field);
        EXPECT_EQ(thrownDescription([&] { send(transport, made); }), row.expected);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST(URLSessionTransport, ReachesInternalAddressesOnlyForTheSelfHostedHost) {
    // One server on each loopback address; every spelling of them is refused before
    // a connection opens, unless the gate recorded the host as the self-hosted one.
    LoopbackServer v4(Scheme::http, [](ServerExchange& exchange) { exchange.respond(200, {}, "v4"); });
    LoopbackServer v6(Scheme::http, [](ServerExchange& exchange) { exchange.respond(200, {}, "v6"); },
                      LoopbackServer::Address::ipv6);
    // No mapping and no trusted authority: both servers speak plain http on the real loopback
    // addresses.
    URLSessionTransport transport(URLSessionConfiguration::ephemeral());
    URLSessionTransportTesting::setPollInterval(transport, 5ms);
    const std::string p4 = std::to_string(v4.port()), p6 = std::to_string(v6.port());
    struct Case {
        std::string address;
        std::optional<std::string> selfHostedHost;  // as the gate records it
        std::string expected;                       // the body, or the error
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:" + p4 + "/", std::nullopt, violation(R"(domainNotAllowed("127.0.0.1"))")},
        {"http://127.1:" + p4 + "/", std::nullopt, violation(R"(domainNotAllowed("127.1"))")},
        {"http://0x7f.1:" + p4 + "/", std::nullopt, violation(R"(domainNotAllowed("0x7f.1"))")},
        {"http://LocalHost:" + p4 + "/", std::nullopt, violation(R"(domainNotAllowed("localhost"))")},
        {"http://[::1]:" + p6 + "/", std::nullopt, violation(R"(domainNotAllowed("::1"))")},
        {"http://[::ffff:127.0.0.1]:" + p4 + "/", std::nullopt,
         violation(R"(domainNotAllowed("::ffff:127.0.0.1"))")},
        {"http://0.0.0.0:" + p4 + "/", std::nullopt, violation(R"(domainNotAllowed("0.0.0.0"))")},
        {"http://127.0.0.1:" + p4 + "/", "127.0.0.2", violation(R"(domainNotAllowed("127.0.0.1"))")},
        {"http://[::1]:" + p6 + "/", "127.0.0.1", violation(R"(domainNotAllowed("::1"))")},
        {"http://127.0.0.1:" + p4 + "/", "127.0.0.1", "v4"},
        {"http://[::1]:" + p6 + "/", "::1", "v6"},
        {"http://[0:0::1]:" + p6 + "/", "::1", "v6"},
    };
    for (const auto& row : cases) {
        auto made = request(row.address);
        made.selfHostedHost = row.selfHostedHost;
        std::string outcome;
        try {
            outcome = transport.send(made, RedirectPolicy::deny, {}, 1000, CancellationToken()).body;
        } catch (const Error& error) {
            outcome = error.description();
        }
        EXPECT_EQ(outcome, row.expected) << row.address;
    }
    // Only the one matching IPv4 row reached the IPv4 server, and the two matching IPv6 rows the
    // IPv6 one, so every refusal happened before a connection.
    EXPECT_EQ(v4.connectionCount(), 1u);
    EXPECT_EQ(v6.connectionCount(), 2u);
}

TEST(URLSessionTransport, FollowsARelativeRedirectOnAnIPv6SelfHostedServer) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
        if (exchange.request().target == "/a") exchange.respond(302, {{"Location", "/b"}});
        else exchange.respond(200, {}, "b");
    }, LoopbackServer::Address::ipv6);
    URLSessionTransport transport(URLSessionConfiguration::ephemeral());
    URLSessionTransportTesting::trustAuthority(transport, TestCertificates::shared().authorityFile());
    const std::string origin = "https://[::1]:" + std::to_string(server.port());
    for (auto policy : {RedirectPolicy::sameAllowedDomain, RedirectPolicy::anyAllowedDomain}) {
        auto made = request(origin + "/a");
        made.selfHostedHost = "::1";
        // ::1 is among the allowed domains, so the relative hop to /b stays on the self-hosted
        // host. It is followed under both policies, and the final URL keeps the bracketed origin.
        auto result = transport.send(made, policy, {"::1", "provider.test"}, 1000, CancellationToken());
        EXPECT_EQ(result.response.statusCode, 200);
        EXPECT_EQ(result.response.url.text(), origin + "/b");
    }
}

TEST(URLSessionTransport, ReplacesACarriageReturnInAReceivedValueWithASpace) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
        // A bare CR inside a value becomes a space instead of ending the field, so Injected never
        // appears; the folded line of X-B is also joined with spaces.
        exchange.writeRaw("HTTP/1.1 200 OK\r\nX-A: a\rInjected: b\r\nX-B: c\r\n d\re\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
    });
    auto transport = mappedTransport(server);
    auto result = send(transport, request("https://provider.test/x"));
    EXPECT_EQ(result.response.value("X-A"), "a Injected: b");
    EXPECT_EQ(result.response.value("X-B"), "c d e");
    EXPECT_EQ(result.response.value("Injected"), std::nullopt);
}

TEST(URLSessionTransport, WritesNoTLSKeysWhereTheEnvironmentAsks) {
    // libcurl reads the variable once, when it first initialises: the check runs in
    // a process of its own, which starts the way the program does.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only when the send succeeded and no file exists at the path the
    // variable names.
    auto sendWithTheVariableSet = [] {
        TemporaryDirectory directory;
        const std::string keyFile = directory.file("keys.log");
        setenv("SSLKEYLOGFILE", keyFile.c_str(), 1);
        LoopbackServer server(Scheme::https, [](ServerExchange& exchange) { exchange.respond(200, {}, "ok"); });
        auto transport = mappedTransport(server);
        bool sent = send(transport, request("https://provider.test/x")).body == "ok";
        return sent && ::access(keyFile.c_str(), F_OK) != 0 ? 0 : 1;
    };
    EXPECT_EXIT(std::exit(sendWithTheVariableSet()), ::testing::ExitedWithCode(0), "");
}

TEST(URLSessionTransport, AnUnknownAuthorityFailsAsOther) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) { exchange.respond(200); });
    // Without the test authority, the certificate check fails and is reported as other.
    auto transport = mappedTransport(server, false);
    EXPECT_EQ(urlErrorOf([&] { send(transport, request("https://provider.test/x")); }), URLError::Code::other);
}

TEST(URLSessionTransport, ReturnsEveryStatusWithItsFieldsInReceivedOrder) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
        const auto& target = exchange.request().target;
        if (target == "/304") exchange.respond(304, {{"ETag", "\"v1\""}});
        else if (target == "/empty") exchange.respond(204);
        else exchange.respond(404, {{"Set-Cookie", "a=1"}, {"Server", "loop"}, {"set-cookie", "b=2"}}, "missing");
    });
    auto transport = mappedTransport(server);
    // A 304 and a 204 come back as responses with empty bodies, and a 404 is returned rather than
    // thrown.
    auto notModified = send(transport, request("https://provider.test/304"));
    EXPECT_EQ(notModified.response.statusCode, 304);
    EXPECT_EQ(notModified.response.value("etag"), "\"v1\"");
    EXPECT_EQ(notModified.body, "");
    auto missing = send(transport, request("https://provider.test/404"));
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_EQ(missing.body, "missing");
    // Lookups ignore case, values gathers every field of a name in order, and headerFields keeps
    // each received spelling at its received position.
    EXPECT_EQ(missing.response.values("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(missing.response.value("server"), "loop");
    ASSERT_GE(missing.response.headerFields.size(), 3u);
    EXPECT_EQ(missing.response.headerFields[0], (HTTPHeaderField{"Set-Cookie", "a=1"}));
    EXPECT_EQ(missing.response.headerFields[2], (HTTPHeaderField{"set-cookie", "b=2"}));
}

TEST(URLSessionTransport, ForcesItsConfiguration) {
    URLSessionConfiguration given;
    given.httpCookieAcceptPolicy = URLSessionConfiguration::CookieAcceptPolicy::always;
    given.httpShouldSetCookies = true;
    given.usesCredentialStorage = true;
    given.requestCachePolicy = SourceCachePolicy::returnCacheElseLoad;
    // The given cookie, credential and cache settings are overridden. Cookies are never accepted
    // or sent, credential storage is off and the cache policy falls back to the protocol's.
    URLSessionTransport transport(given);
    EXPECT_EQ(transport.configuration().httpCookieAcceptPolicy, URLSessionConfiguration::CookieAcceptPolicy::never);
    EXPECT_FALSE(transport.configuration().httpShouldSetCookies);
    EXPECT_FALSE(transport.configuration().usesCredentialStorage);
    EXPECT_EQ(transport.configuration().requestCachePolicy, SourceCachePolicy::useProtocolCachePolicy);
}

TEST(URLError, ClassesLibcurlResults) {
    using Code = URLError::Code;
    // Timeouts, interface failures, lost connections, lookup and connect failures and callback
    // aborts each map to their own code. Certificate and TLS failures, unsupported protocols and
    // write errors fall to other.
    const std::vector<std::pair<CURLcode, Code>> cases = {
        {CURLE_OPERATION_TIMEDOUT, Code::timedOut},
        {CURLE_INTERFACE_FAILED, Code::notConnectedToInternet},
        {CURLE_SEND_ERROR, Code::networkConnectionLost},
        {CURLE_RECV_ERROR, Code::networkConnectionLost},
        {CURLE_GOT_NOTHING, Code::networkConnectionLost},
        {CURLE_PARTIAL_FILE, Code::networkConnectionLost},
        {CURLE_COULDNT_RESOLVE_HOST, Code::cannotFindHost},
        {CURLE_COULDNT_CONNECT, Code::cannotConnectToHost},
        {CURLE_ABORTED_BY_CALLBACK, Code::cancelled},
        {CURLE_PEER_FAILED_VERIFICATION, Code::other},
        {CURLE_SSL_CONNECT_ERROR, Code::other},
        {CURLE_UNSUPPORTED_PROTOCOL, Code::other},
        {CURLE_WRITE_ERROR, Code::other},
    };
    // The libcurl message names the failing row.
    for (const auto& [result, code] : cases) EXPECT_EQ(urlErrorCode(result), code) << curl_easy_strerror(result);
}

}  // namespace
}  // namespace karvel
