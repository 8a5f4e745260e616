/*
 * Checks the policy gate that stands between a source's request descriptor and the transport.
 * Given the source manifest, the network policy and an optional self-hosted server, the gate
 * either throws a policy violation or returns a validated request with its final URL, ordered
 * header fields, allowed domains and limits. Every case builds a GateFixture, whose fixed clock
 * and shared rate limiter feed the gate, and compares either the validated request or the
 * description of the refusal. Table tests break or meet one rule at a time at its edges. Later
 * tests cover self-hosted servers, when the rate limit is charged, header order, query rebuilding
 * and host matching.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "networking/PolicyGate.h"
#include "NetworkTestSupport.h"

namespace karvel {
namespace {

using namespace karvel::testing;

// One gate per fixture, and the fixture keeps the clock and the limiter it hands to that gate, so
// a test can move time or fill a limiter bucket across several validations.
struct GateFixture {
    // Time stands still at this instant until a test calls set, so every validation falls into the
    // same rate window.
    FixedClock clock{Date{1'000'000}};
    std::shared_ptr<SourceRateLimiter> limiter = std::make_shared<SourceRateLimiter>();
    PolicyGate gate;

    // The gate appends this user agent as the last header field of each validated request.
    explicit GateFixture(NetworkPolicy policy = frontEndPolicy())
        : gate(std::move(policy), limiter, "Tessarine/1", clock) {}

    ValidatedRequest validate(const RequestDescriptor& request, const SourceManifest& manifest = networkManifest(),
                              const std::optional<SelfHostedServer>& server = std::nullopt) {
        return gate.validate(request, manifest, server);
    }
    // Returns an empty string when validation passes; a passing call still takes a rate-limit
    // slot.
    std::string refusal(const RequestDescriptor& request, const SourceManifest& manifest = networkManifest(),
                        const std::optional<SelfHostedServer>& server = std::nullopt) {
        return thrownDescription([&] { validate(request, manifest, server); });
    }
};

/// An address on example.com whose text is exactly `length` bytes long.
std::string addressOfLength(std::size_t length) {
    std::string address = "https://example.com/";
    address.append(length - address.size(), 'p');
    return address;
}

std::string queryWithItems(int count) {
    std::string address = "https://example.com/s?";
    for (int i = 0; i < count; ++i) address += (i ? "&i" : "i") + std::to_string(i) + "=v";
    return address;
}

// change edits a row's descriptor and manifest before validation. An empty address stands for the
// 64-item URL and "long" for the 8193-byte one; both are built at run time and swapped in by the
// loop.
struct RefusalCase {
    const char* name;
    std::function<void(RequestDescriptor&, SourceManifest&)> change;
    std::string expected;
    const char* address = "https://example.com/x";
};

TEST(PolicyGate, RefusesEachBrokenRuleWithItsViolation) {
    // Several rows pin the order of checks. With no network capability and a relative address, the
    // capability is reported rather than the missing host. A host that merely ends in example.com
    // is refused, and a refused host is reported lower-cased. A missing scheme counts as insecure
    // transport, and attempts outside 1 to 3 are reported as tooManyRequests. The 65-item row adds
    // one descriptor item to the 64 already in the URL, so items from both places are counted
    // together.
    const std::vector<RefusalCase> cases = {
        {"no network capability, no host",
         [](auto&, auto& m) { m.capabilities.clear(); },
         violation("capabilityNotDeclared(SourceAPI.SourceCapability.network)"), "/relative/only"},
        {"session without cookies", [](auto& d, auto&) { d.sessionID = "S"; },
         violation("capabilityNotDeclared(SourceAPI.SourceCapability.cookies)")},
        {"no host", [](auto&, auto&) {}, violation("invalidURL"), "/relative/only"},
        {"host only ends with the domain", [](auto&, auto&) {}, violation("domainNotAllowed(\"evilexample.com\")"),
         "https://evilexample.com/"},
        {"host in capitals, refused lower-cased", [](auto&, auto&) {}, violation("domainNotAllowed(\"other.org\")"),
         "https://OTHER.org/"},
        {"IP address", [](auto&, auto&) {}, violation("domainNotAllowed(\"10.0.0.2\")"), "https://10.0.0.2/x"},
        {"plain http", [](auto&, auto&) {}, violation("insecureTransport"), "http://example.com/"},
        {"no scheme", [](auto&, auto&) {}, violation("insecureTransport"), "//example.com/"},
        {"timeout 0.5", [](auto& d, auto&) { d.timeout = 0.5; }, violation("timeoutOutOfRange")},
        {"timeout 61", [](auto& d, auto&) { d.timeout = 61; }, violation("timeoutOutOfRange")},
        {"timeout NaN", [](auto& d, auto&) { d.timeout = std::nan(""); }, violation("timeoutOutOfRange")},
        {"0 attempts", [](auto& d, auto&) { d.retryPolicy.maximumAttempts = 0; }, violation("tooManyRequests")},
        {"4 attempts", [](auto& d, auto&) { d.retryPolicy.maximumAttempts = 4; }, violation("tooManyRequests")},
        {"body one byte too large", [](auto& d, auto&) { d.body = std::string(1'048'577, 'b'); },
         violation("bodyTooLarge(actual: 1048577, maximum: 1048576)")},
        {"Cookie header", [](auto& d, auto&) { d.headers["Cookie"] = "a=1"; },
         violation("headerNotAllowed(\"Cookie\")")},
        {"User-Agent header", [](auto& d, auto&) { d.headers["User-Agent"] = "x"; },
         violation("headerNotAllowed(\"User-Agent\")")},
        {"Origin with a path", [](auto& d, auto&) { d.headers["Origin"] = "https://example.com/"; },
         violation("headerValueNotAllowed(\"Origin\")")},
        {"Origin over http", [](auto& d, auto&) { d.headers["Origin"] = "http://example.com"; },
         violation("headerValueNotAllowed(\"Origin\")")},
        {"Origin with user", [](auto& d, auto&) { d.headers["Origin"] = "https://u@example.com"; },
         violation("headerValueNotAllowed(\"Origin\")")},
        {"Origin elsewhere", [](auto& d, auto&) { d.headers["Origin"] = "https://other.org"; },
         violation("headerValueNotAllowed(\"Origin\")")},
        {"value of 4097 bytes", [](auto& d, auto&) { d.headers["Origin"] = std::string(4097, 'a'); },
         violation("headerValueNotAllowed(\"Origin\")")},
        {"value with LF", [](auto& d, auto&) { d.headers["Origin"] = "https://example.com\nX: 1"; },
         violation("headerValueNotAllowed(\"Origin\")")},
        {"value with NUL", [](auto& d, auto&) { d.headers["Accept"] = std::string("a\0b", 3); },
         violation("headerValueNotAllowed(\"Accept\")")},
        {"Referer elsewhere", [](auto& d, auto&) { d.headers["referer"] = "https://evilexample.com/a"; },
         violation("headerValueNotAllowed(\"referer\")")},
        {"Referer with password", [](auto& d, auto&) { d.headers["Referer"] = "https://u:p@example.com/a"; },
         violation("headerValueNotAllowed(\"Referer\")")},
        {"X-Requested-With other", [](auto& d, auto&) { d.headers["X-Requested-With"] = "fetch"; },
         violation("headerValueNotAllowed(\"X-Requested-With\")")},
        {"65 query items", [](auto& d, auto&) { d.queryItems.push_back({"extra", "1"}); },
         violation("tooManyQueryItems(actual: 65, maximum: 64)"), ""},
        {"item with empty name", [](auto& d, auto&) { d.queryItems.push_back({"", "1"}); },
         violation("queryItemNotAllowed")},
        {"URL item with empty name", [](auto&, auto&) {}, violation("queryItemNotAllowed"),
         "https://example.com/x?a=1&&b=2"},
        {"name of 257 bytes", [](auto& d, auto&) { d.queryItems.push_back({std::string(257, 'n'), "1"}); },
         violation("queryItemNotAllowed")},
        {"value of 4097 bytes", [](auto& d, auto&) { d.queryItems.push_back({"q", std::string(4097, 'v')}); },
         violation("queryItemNotAllowed")},
        {"encoded line feed in a URL item", [](auto&, auto&) {}, violation("queryItemNotAllowed"),
         "https://example.com/x?q=a%0Ab"},
        {"final URL of 8193 bytes", [](auto&, auto&) {}, violation("urlTooLong(actual: 8193, maximum: 8192)"), "long"},
    };
    const std::string sixtyFour = queryWithItems(64);
    const std::string tooLong = addressOfLength(8193);
    for (const auto& row : cases) {
        std::string address = row.address;
        if (address.empty()) address = sixtyFour;
        if (address == "long") address = tooLong;
        // Each row gets its own descriptor, manifest and fixture, so no change and no rate-limit
        // slot carries into the next row.
        RequestDescriptor request = descriptor(address);
        SourceManifest manifest = networkManifest();
        row.change(request, manifest);
        GateFixture fixture;
        EXPECT_EQ(fixture.refusal(request, manifest), row.expected) << row.name;
    }
}

TEST(PolicyGate, AdmitsRequestsAtTheEdgesOfEachRule) {
    struct PassCase {
        const char* name;
        std::string address;
        std::function<void(RequestDescriptor&)> change;
        std::vector<std::string> domains = {"example.com"};
    };
    // The first row passes with capitals in the scheme, the host and the manifest's domain, so the
    // gate lower-cases before matching, unlike isHost in the last table. The 64-item row splits 63
    // URL items and one descriptor item to reach the limit exactly.
    const std::vector<PassCase> cases = {
        {"capitals in scheme, host and domain", "HTTPS://API.Example.COM/x", [](auto&) {}, {"Example.com"}},
        {"timeout 1", "https://example.com/", [](auto& d) { d.timeout = 1; }},
        {"timeout 60", "https://example.com/", [](auto& d) { d.timeout = 60; }},
        {"3 attempts", "https://example.com/", [](auto& d) { d.retryPolicy.maximumAttempts = 3; }},
        {"body at the limit", "https://example.com/", [](auto& d) { d.body = std::string(1'048'576, 'b'); }},
        {"Accept in capitals", "https://example.com/", [](auto& d) { d.headers["ACCEPT"] = "text/html"; }},
        {"Origin with a port", "https://example.com/", [](auto& d) { d.headers["Origin"] = "https://example.com:8443"; }},
        {"Origin of a subdomain", "https://example.com/", [](auto& d) { d.headers["Origin"] = "https://www.example.com"; }},
        {"Referer with path and query", "https://example.com/",
         [](auto& d) { d.headers["Referer"] = "https://example.com/a?b=c#d"; }},
        {"value of 4096 bytes", "https://example.com/", [](auto& d) { d.headers["Accept"] = std::string(4096, 'a'); }},
        {"x-requested-with lower case", "https://example.com/",
         [](auto& d) { d.headers["x-requested-with"] = "xmlhttprequest"; }},
        {"item value of 4096 bytes", "https://example.com/",
         [](auto& d) { d.queryItems.push_back({"q", std::string(4096, 'v')}); }},
        {"64 items", queryWithItems(63), [](auto& d) { d.queryItems.push_back({"last", "1"}); }},
        {"final URL of 8192 bytes", addressOfLength(8192), [](auto&) {}},
    };
    for (const auto& row : cases) {
        RequestDescriptor request = descriptor(row.address);
        row.change(request);
        GateFixture fixture;
        EXPECT_EQ(fixture.refusal(request, networkManifest(row.domains)), "") << row.name;
    }
}

TEST(PolicyGate, SelfHostedServerMayUsePlainHTTPOnlyOnAPrivateHost) {
    // Only a manifest that declares selfHostedServer lets a passed server widen what the gate
    // admits.
    const auto manifest = networkManifest({"example.com"}, {SourceCapability::network, SourceCapability::selfHostedServer});
    struct Case {
        const char* server;
        const char* address;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"http://192.168.1.5:8080", "http://192.168.1.5:8080/", ""},
        {"http://nas", "http://nas/", ""},
        {"http://NAS", "http://nas/x", ""},
        {"http://[fd12::1]", "http://[fd12::1]/", ""},
        {"http://example.org", "http://example.org/", violation("insecureTransport")},
        {"https://10.0.0.2", "https://10.0.0.2/x", ""},
        {"https://10.0.0.3", "https://10.0.0.2/x", violation("domainNotAllowed(\"10.0.0.2\")")},
        {"http://[::1]:8080", "http://[::1]:8080/", ""},
        {"https://[::1]:8080", "https://[0:0::1]:8080/", ""},
        {"https://[0:0:0:0:0:0:0:1]", "https://[::1]/x", ""},
        {"https://[::2]", "https://[::1]/x", violation("domainNotAllowed(\"::1\")")},
    };
    for (const auto& row : cases) {
        GateFixture fixture;
        SelfHostedServer server{url(row.server)};
        EXPECT_EQ(fixture.refusal(descriptor(row.address), manifest, server), row.expected)
            << row.server << " " << row.address;
    }
    GateFixture fixture;
    // Without a server, the same private address is just an unlisted domain.
    EXPECT_EQ(fixture.refusal(descriptor("https://10.0.0.2/x"), manifest), violation("domainNotAllowed(\"10.0.0.2\")"));
    // Without the capability a passed server counts for nothing.
    EXPECT_EQ(fixture.refusal(descriptor("https://10.0.0.2/x"), networkManifest(), SelfHostedServer{url("https://10.0.0.2")}),
              violation("domainNotAllowed(\"10.0.0.2\")"));

    // An admitted self-hosted request adds the server's host to the allowed domains handed to the
    // transport and records it as selfHostedHost.
    auto validated = fixture.validate(descriptor("https://10.0.0.2/x"), manifest, SelfHostedServer{url("https://10.0.0.2")});
    EXPECT_EQ(validated.allowedDomains, (std::set<std::string>{"10.0.0.2", "example.com"}));
    EXPECT_EQ(validated.request.selfHostedHost, std::optional<std::string>("10.0.0.2"));
    // An IPv6 server is recorded in the one form in which the transport compares hosts.
    auto literal = fixture.validate(descriptor("https://[0:0::1]/x"), manifest, SelfHostedServer{url("https://[::1]")});
    EXPECT_EQ(literal.allowedDomains, (std::set<std::string>{"::1", "example.com"}));
    EXPECT_EQ(literal.request.selfHostedHost, std::optional<std::string>("::1"));
    // Only the recorded host is normalised; the request URL keeps the spelling it was given.
    EXPECT_EQ(literal.request.url.text(), "https://[0:0::1]/x");
    // A request to an ordinary listed domain neither records the server nor adds its host, even
    // though the server was passed.
    auto ordinary = fixture.validate(descriptor("https://example.com/"), manifest, SelfHostedServer{url("https://10.0.0.2")});
    EXPECT_EQ(ordinary.request.selfHostedHost, std::nullopt);
    EXPECT_EQ(ordinary.allowedDomains, (std::set<std::string>{"example.com"}));
}

TEST(PolicyGate, ChargesTheRateLimitPerKindAndFromStepTwelveOn) {
    GateFixture fixture;
    // With the default limit of 60, sixty requests at one instant pass and the sixty-first is
    // refused.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(fixture.refusal(descriptor("https://example.com/")), "") << i;
    EXPECT_EQ(fixture.refusal(descriptor("https://example.com/")), violation("tooManyRequests"));
    // Image requests are counted in a bucket of their own, so the full data bucket does not refuse
    // them.
    EXPECT_EQ(fixture.refusal(descriptor("https://example.com/i.png", RequestKind::image)), "");
    // Sixty seconds on, the first entries are exactly one window old and drop out, so a data
    // request passes again.
    fixture.clock.set(Date{1'000'060});
    EXPECT_EQ(fixture.refusal(descriptor("https://example.com/")), "");

    GateFixture single(frontEndPolicy(1));
    auto crowded = descriptor(queryWithItems(64));
    crowded.queryItems.push_back({"extra", "1"});
    // The over-full query is refused only after the single slot was taken, so the next, valid
    // request is refused for the rate.
    EXPECT_EQ(single.refusal(crowded), violation("tooManyQueryItems(actual: 65, maximum: 64)"));
    EXPECT_EQ(single.refusal(descriptor("https://example.com/")), violation("tooManyRequests"));

    // A refusal before step 12 takes no slot.
    GateFixture early(frontEndPolicy(1));
    EXPECT_EQ(early.refusal(descriptor("https://evilexample.com/")), violation("domainNotAllowed(\"evilexample.com\")"));
    EXPECT_EQ(early.refusal(descriptor("https://example.com/")), "");
}

TEST(PolicyGate, BuildsTheRequestWithHeadersInAFixedOrderAndTheUserAgentLast) {
    GateFixture fixture;
    auto request = descriptor("https://example.com/x");
    request.method = HTTPMethod::post;
    request.body = "q=1";
    request.timeout = 12.5;
    request.cachePolicy = SourceCachePolicy::reloadIgnoringCache;
    request.redirectPolicy = RedirectPolicy::anyAllowedDomain;
    request.retryPolicy = RetryPolicy{3, {500}};
    request.headers = {{"X-Requested-With", "XMLHttpRequest"}, {"Accept", "text/html"},
                       {"content-type", "application/x-www-form-urlencoded"}, {"Accept-Language", ""}};
    // The mixed-case domain is stored lower-cased in allowedDomains. sessionID stays empty because
    // the descriptor sets none, even though cookies is declared.
    auto validated = fixture.validate(request, networkManifest({"Example.com"}, {SourceCapability::network, SourceCapability::cookies}));
    // The fields come out in the order of the allowed list in frontEndPolicy, not the given order.
    // Each keeps the caller's spelling and any empty value, and the gate's user agent comes last.
    const std::vector<HTTPHeaderField> expected = {{"Accept", "text/html"},
                                                   {"Accept-Language", ""},
                                                   {"content-type", "application/x-www-form-urlencoded"},
                                                   {"X-Requested-With", "XMLHttpRequest"},
                                                   {"User-Agent", "Tessarine/1"}};
    EXPECT_EQ(validated.request.headerFields, expected);
    EXPECT_EQ(validated.request.url.text(), "https://example.com/x");
    EXPECT_EQ(validated.request.method, HTTPMethod::post);
    EXPECT_EQ(validated.request.body, std::optional<Bytes>("q=1"));
    EXPECT_EQ(validated.request.timeoutInterval, 12.5);
    EXPECT_EQ(validated.request.cachePolicy, SourceCachePolicy::reloadIgnoringCache);
    EXPECT_EQ(validated.redirectPolicy, RedirectPolicy::anyAllowedDomain);
    EXPECT_EQ(validated.retryPolicy, (RetryPolicy{3, {500}}));
    // The response limit comes from the policy, not from the descriptor.
    EXPECT_EQ(validated.maximumResponseBytes, 20'971'520);
    EXPECT_EQ(validated.allowedDomains, (std::set<std::string>{"example.com"}));
    EXPECT_EQ(validated.sessionID, std::nullopt);

    // With both an unlisted name and Cookie present, the refusal names Cookie.
    request.headers = {{"X-Bad", "1"}, {"Cookie", "a=1"}};
    EXPECT_EQ(fixture.refusal(request), violation("headerNotAllowed(\"Cookie\")"));

    // Two spellings of one name give a single field, and the test pins that the lower-case referer
    // and its value survive.
    request.headers = {{"referer", "https://example.com/b"}, {"Referer", "https://example.com/a"}};
    auto single = fixture.validate(request);
    const std::vector<HTTPHeaderField> one = {{"referer", "https://example.com/b"}, {"User-Agent", "Tessarine/1"}};
    EXPECT_EQ(single.request.headerFields, one);
}

TEST(PolicyGate, RebuildsTheQueryFromTheURLsItemsAndTheDescriptors) {
    struct Case {
        const char* address;
        std::vector<RequestQueryItem> items;
        const char* expected;
    };
    // Descriptor items are percent-encoded: +, space, &, = and / are escaped, ~ is kept and
    // non-ASCII text is encoded as its UTF-8 bytes. They are appended after the URL's own items,
    // which stay byte for byte, including b+c, %41 and a name with no value. An empty query loses
    // its '?', and a fragment stays after the rebuilt query.
    const std::vector<Case> cases = {
        {"https://example.com/s", {{"q", "C++ & x=1"}}, "https://example.com/s?q=C%2B%2B%20%26%20x%3D1"},
        {"https://example.com/s?a=b+c&flag", {}, "https://example.com/s?a=b+c&flag"},
        {"https://example.com/s?a=b+c&flag", {{"p", "2"}}, "https://example.com/s?a=b+c&flag&p=2"},
        {"https://example.com/s?a=%41", {{"e", ""}, {"é/~", "ü"}}, "https://example.com/s?a=%41&e=&%C3%A9%2F~=%C3%BC"},
        {"https://example.com/s?", {}, "https://example.com/s"},
        {"https://example.com/s#top", {{"q", "1"}}, "https://example.com/s?q=1#top"},
        {"https://example.com/s?x=1#top", {}, "https://example.com/s?x=1#top"},
    };
    for (const auto& row : cases) {
        GateFixture fixture;
        auto request = descriptor(row.address);
        request.queryItems = row.items;
        EXPECT_EQ(fixture.validate(request).request.url.text(), row.expected) << row.address;
    }
}

TEST(PolicyGate, IsHostMatchesTheDomainAndWhatLiesBelowIt) {
    struct Case {
        const char* host;
        std::set<std::string> domains;
        bool expected;
    };
    // A host matches when it equals a domain or ends in a dot followed by it. The comparison is
    // case-sensitive, a trailing dot is part of the name, an empty set matches nothing, and a
    // parent such as com does not match a longer domain.
    const std::vector<Case> cases = {
        {"api.example.com", {"example.com"}, true},
        {"example.com", {"example.com"}, true},
        {"a.b.example.com", {"other.org", "example.com"}, true},
        {"evilexample.com", {"example.com"}, false},
        {"example.com.", {"example.com"}, false},
        {"example.com.", {"example.com."}, true},
        {"Example.com", {"example.com"}, false},
        {"example.com", {}, false},
        {"com", {"example.com"}, false},
    };
    for (const auto& row : cases) EXPECT_EQ(PolicyGate::isHost(row.host, row.domains), row.expected) << row.host;
}

TEST(NetworkPolicyDeathTest, ATimeoutRangeTheWrongWayRoundIsAProgrammingError) {
    // A minimum timeout of 61 above a maximum of 60 ends the process with a message naming
    // minimumTimeout, so a wrongly ordered range never reaches validation.
    EXPECT_DEATH(NetworkPolicy(1, 1, 1, 1, 1, 1, 61.0, 60.0, 1, 1, 60.0, {}), "minimumTimeout");
}

}  // namespace
}  // namespace karvel
