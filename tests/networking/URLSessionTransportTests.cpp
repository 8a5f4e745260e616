#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "networking/BoundedRequestDelegate.h"
#include "networking/URLError.h"
#include "networking/URLSessionTransport.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"
#include "support/URLSessionTransportTesting.h"
#include "NetworkTestSupport.h"

namespace karvel {
namespace {

using namespace karvel::testing;
using namespace std::chrono_literals;
using Scheme = LoopbackServer::Scheme;

const std::set<std::string> providerDomains = {"provider.test"};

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
    URLSessionTransport transport(URLSessionConfiguration::ephemeral());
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
        for (const auto& served : server.requests()) EXPECT_EQ(served.field("Authorization"), std::nullopt) << row.name;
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
        EXPECT_EQ(served[1].method, keeps ? "POST" : "GET") << status;
        EXPECT_EQ(served[1].body, keeps ? "q=1&r=2" : "") << status;
        EXPECT_EQ(served[1].field("Content-Type").has_value(), keeps) << status;
    }
}

TEST(URLSessionTransport, EndsOnCancellationAndOnAnIdleTimeout) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) { exchange.stall(10s); });
    auto transport = mappedTransport(server);

    CancellationToken token;
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        token.cancel();
    });
    auto started = std::chrono::steady_clock::now();
    auto code = urlErrorOf([&] { send(transport, request("https://provider.test/stall"), RedirectPolicy::deny, 1000, token); });
    canceller.join();
    EXPECT_EQ(code, URLError::Code::cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1300ms);

    std::size_t connectionsBefore = server.connectionCount();
    CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_EQ(urlErrorOf([&] { send(transport, request("https://provider.test/x"), RedirectPolicy::deny, 1000, cancelled); }),
              URLError::Code::cancelled);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.connectionCount(), connectionsBefore);

    auto silent = request("https://provider.test/silent");
    silent.timeoutInterval = 1;
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(urlErrorOf([&] { send(transport, silent); }), URLError::Code::timedOut);
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 3s);
}

TEST(URLSessionTransport, AnIdleTimeoutCountsFromTheLastByte) {
    // Four seconds in all, but never a second without a byte.
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
        exchange.drip(200, {{"Content-Length", "8"}}, "abcdefgh", 1, 400ms);
    });
    auto transport = mappedTransport(server);
    auto slow = request("https://provider.test/drip");
    slow.timeoutInterval = 1;
    EXPECT_EQ(send(transport, slow).body, "abcdefgh");
}

TEST(URLSessionTransport, ConcurrentSendsKeepTheirOwnBodies) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) {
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
    auto made = request("https://u:p@provider.test/x", HTTPMethod::post);
    made.body = std::string(2 * 1024 * 1024, 'b');
    made.headerFields = {{"Referer", "https://provider.test/r"},
                         {"Accept", "text/html"},
                         {"Accept-Language", ""},
                         {"X-Requested-With", "XMLHttpRequest"},
                         {"User-Agent", "Tessarine/1"}};
    auto first = send(transport, made, RedirectPolicy::deny, 1000);
    auto second = send(transport, made, RedirectPolicy::deny, 1000);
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
    LoopbackServer tls(Scheme::https, [](ServerExchange& exchange) { exchange.respond(200, {}, "tls"); });
    LoopbackServer plain(Scheme::http, [](ServerExchange& exchange) { exchange.respond(200, {}, "plain"); });
    URLSessionTransport transport(URLSessionConfiguration::ephemeral());
    URLSessionTransportTesting::trustAuthority(transport, TestCertificates::shared().authorityFile());
    const std::string port = std::to_string(tls.port());
    for (const std::string host : {"127.0.0.1", "127.1"}) {
        EXPECT_EQ(thrownDescription([&] {
                      transport.send(request("https://" + host + ":" + port + "/"), RedirectPolicy::deny, {host}, 1000,
                                     CancellationToken());
                  }),
                  violation("domainNotAllowed(\"" + host + "\")"));
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(tls.connectionCount(), 0u);

    auto selfHosted = request("http://127.0.0.1:" + std::to_string(plain.port()) + "/");
    selfHosted.selfHostedHost = "127.0.0.1";
    auto served = transport.send(selfHosted, RedirectPolicy::deny, {"127.0.0.1"}, 1000, CancellationToken());
    EXPECT_EQ(served.body, "plain");
    selfHosted.selfHostedHost = "127.0.0.2";
    EXPECT_EQ(thrownDescription([&] { transport.send(selfHosted, RedirectPolicy::deny, {"127.0.0.1"}, 1000, CancellationToken()); }),
              violation("domainNotAllowed(\"127.0.0.1\")"));
}

TEST(URLSessionTransport, AnUnknownAuthorityFailsAsOther) {
    LoopbackServer server(Scheme::https, [](ServerExchange& exchange) { exchange.respond(200); });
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
    auto notModified = send(transport, request("https://provider.test/304"));
    EXPECT_EQ(notModified.response.statusCode, 304);
    EXPECT_EQ(notModified.response.value("etag"), "\"v1\"");
    EXPECT_EQ(notModified.body, "");
    auto missing = send(transport, request("https://provider.test/404"));
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_EQ(missing.body, "missing");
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
    URLSessionTransport transport(given);
    EXPECT_EQ(transport.configuration().httpCookieAcceptPolicy, URLSessionConfiguration::CookieAcceptPolicy::never);
    EXPECT_FALSE(transport.configuration().httpShouldSetCookies);
    EXPECT_FALSE(transport.configuration().usesCredentialStorage);
    EXPECT_EQ(transport.configuration().requestCachePolicy, SourceCachePolicy::useProtocolCachePolicy);
}

TEST(URLError, ClassesLibcurlResults) {
    using Code = URLError::Code;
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
    for (const auto& [result, code] : cases) EXPECT_EQ(urlErrorCode(result), code) << curl_easy_strerror(result);
}

}  // namespace
}  // namespace karvel
