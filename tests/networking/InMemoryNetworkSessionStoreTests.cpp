/*
 * Exercises the in-memory session store and the cookie parser it relies on. A test registers a
 * session for an owner and feeds it responses through capture, which parses Set-Cookie fields. The
 * test then reads the result back through apply, which adds the session's stored fields and a
 * Cookie header to a request. Every apply and capture checks the session ID against its owner and
 * its expiry. Cookies are matched by domain, path, Secure flag and expiry against a fixed clock.
 * The parser tests cover reading attributes, refusing malformed or over-wide cookies, and the date
 * forms that Expires may take.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "networking/HTTPCookie.h"
#include "networking/InMemoryNetworkSessionStore.h"
#include "platform/Regex.h"
#include "NetworkTestSupport.h"

namespace karvel {
namespace {

using namespace karvel::testing;

// Each fixture has a fixed clock at 1'700'000'000 seconds and one session owned by en.example,
// with no stored fields and no expiry. Its helpers capture Set-Cookie lines from one URL and read
// back the Cookie header for another.
struct StoreFixture {
    FixedClock clock{Date{1'700'000'000}};
    InMemoryNetworkSessionStore store{clock};
    std::string session = store.registerSession("en.example", {}, std::nullopt).sessionID;

    void capture(std::string_view from, std::vector<std::string> setCookies) {
        std::vector<HTTPHeaderField> fields;
        // Each line becomes its own Set-Cookie field, the way a server sends several cookies in
        // one response.
        for (auto& line : setCookies) fields.push_back({"Set-Cookie", std::move(line)});
        store.capture(session, "en.example", HTTPURLResponse(200, url(from), fields));
    }
    std::optional<std::string> cookieFor(std::string_view address, std::vector<HTTPHeaderField> fields = {}) {
        URLRequest request(url(address));
        request.headerFields = std::move(fields);
        // A nullopt here means the applied request got no Cookie field at all.
        return store.apply(session, "en.example", request).value("Cookie");
    }
};

TEST(InMemoryNetworkSessionStore, SendsACookieOnlyWhereItsDomainPathAndSchemeMatch) {
    struct Case {
        const char* setCookie;
        const char* from;
        const char* to;
        bool sent;
    };
    // The rows cover several rules. A Domain matches its subdomains but not evilexample.com, and
    // case or a leading dot in Domain makes no difference. A cookie with no Domain from
    // example.com still reaches api.example.com in this store. Path=/api matches /api/x and also
    // /apiary, so the path test is a plain prefix. The default path comes from the URL's
    // directory, so /docs/page allows /docs/other but not /. Secure keeps a cookie off http.
    const std::vector<Case> cases = {
        {"a=1; Domain=example.com", "https://example.com/", "https://example.com/", true},
        {"a=1; Domain=example.com", "https://example.com/", "https://api.example.com/", true},
        {"a=1; Domain=example.com", "https://example.com/", "https://evilexample.com/", false},
        {"a=1; Domain=.Example.COM", "https://example.com/", "https://example.com/", true},
        {"a=1", "https://example.com/", "https://api.example.com/", true},
        {"a=1; Path=/api", "https://example.com/", "https://example.com/api", true},
        {"a=1; Path=/api", "https://example.com/", "https://example.com/api/x", true},
        {"a=1; Path=/api", "https://example.com/", "https://example.com/apiary", true},
        {"a=1; Path=/api", "https://example.com/", "https://example.com/", false},
        {"a=1; Path=/", "https://example.com/", "https://example.com", true},
        {"a=1", "https://example.com/docs/page", "https://example.com/docs/other", true},
        {"a=1", "https://example.com/docs/page", "https://example.com/", false},
        {"a=1; Secure", "https://example.com/", "http://example.com/", false},
        {"a=1; Secure", "https://example.com/", "https://example.com/", true},
        {"a=1; Max-Age=60", "https://example.com/", "https://example.com/", true},
    };
    for (const auto& row : cases) {
        // A new fixture for each row keeps cookies from earlier rows out of later ones.
        StoreFixture fixture;
        fixture.capture(row.from, {row.setCookie});
        EXPECT_EQ(fixture.cookieFor(row.to).has_value(), row.sent) << row.setCookie << " → " << row.to;
    }
}

TEST(InMemoryNetworkSessionStore, SkipsACookieOnceItExpires) {
    StoreFixture fixture;
    fixture.capture("https://example.com/", {"a=1; Max-Age=60", "b=2"});
    // Max-Age=60 at 1'700'000'000 gives an expiry of 1'700'000'060. Setting the clock to exactly
    // that drops a, so a cookie is sent only while now is before its expiry.
    EXPECT_EQ(fixture.cookieFor("https://example.com/"), "a=1; b=2");
    fixture.clock.set(Date{1'700'000'060});
    EXPECT_EQ(fixture.cookieFor("https://example.com/"), "b=2");
}

TEST(InMemoryNetworkSessionStore, WritesTheSelectedCookiesInStoredOrder) {
    StoreFixture fixture;
    fixture.capture("https://example.com/", {"a=1", "b=2"});
    EXPECT_EQ(fixture.cookieFor("https://example.com/"), "a=1; b=2");
    // A namesake moves to the end with its new value.
    fixture.capture("https://example.com/", {"a=3"});
    EXPECT_EQ(fixture.cookieFor("https://example.com/"), "b=2; a=3");
    // An expired one removes its namesake, by Max-Age or by a past Expires.
    fixture.capture("https://example.com/", {"b=gone; Max-Age=0"});
    EXPECT_EQ(fixture.cookieFor("https://example.com/"), "a=3");
    fixture.capture("https://example.com/", {"a=gone; Expires=Wed, 21 Oct 2015 07:28:00 GMT"});
    EXPECT_EQ(fixture.cookieFor("https://example.com/"), std::nullopt);
    // Same name, other path: a record of its own.
    fixture.capture("https://example.com/", {"c=1; Path=/", "c=2; Path=/x"});
    // Both c cookies match /x/y: c=1 through Path=/ and c=2 through Path=/x. They come out in
    // stored order, with the same name twice.
    EXPECT_EQ(fixture.cookieFor("https://example.com/x/y"), "c=1; c=2");
}

TEST(InMemoryNetworkSessionStore, ReplacesAProtectedCookieHeaderOnlyWhenACookieIsSent) {
    FixedClock clock{Date{1'700'000'000}};
    InMemoryNetworkSessionStore store(clock);
    // The session stores its own Cookie and an X-Token. The request's x-token differs from it only
    // in letter case.
    auto session = store.registerSession("en.example", {{"Cookie", "protected=1"}, {"X-Token", "t"}}, std::nullopt).sessionID;
    URLRequest request(url("https://example.com/"));
    request.headerFields = {{"x-token", "old"}, {"User-Agent", "Tessarine/1"}};
    auto applied = store.apply(session, "en.example", request);
    EXPECT_EQ(applied.value("Cookie"), "protected=1");
    EXPECT_EQ(applied.value("X-Token"), "t");
    // X-Token replaces the request's x-token regardless of case, so only Cookie, X-Token and
    // User-Agent remain.
    EXPECT_EQ(applied.headerFields.size(), 3u);
    store.capture(session, "en.example", HTTPURLResponse(200, url("https://example.com/"), {{"set-cookie", "a=1"}}));
    // Once the store holds a cookie, that cookie replaces the session's stored Cookie instead of
    // joining it. A lower-case set-cookie field name is still read.
    EXPECT_EQ(store.apply(session, "en.example", request).value("Cookie"), "a=1");
}

TEST(InMemoryNetworkSessionStore, KeepsCookiesToTheRespondingHostsDomains) {
    StoreFixture fixture;
    fixture.capture("https://api.example.com/", {"a=1; Domain=example.com", "b=2; Domain=other.com", "c=3; Domain=.api.example.com",
                                                 "d=4; Domain=www.example.com", "e=5; Domain=com.", "=6", "f"});
    EXPECT_EQ(fixture.cookieFor("https://example.com/"), "a=1");
    EXPECT_EQ(fixture.cookieFor("https://api.example.com/"), "a=1; c=3");
    EXPECT_EQ(fixture.cookieFor("https://other.com/"), std::nullopt);
    EXPECT_EQ(fixture.cookieFor("https://www.example.com/"), "a=1");
}

TEST(InMemoryNetworkSessionStore, TreatsEverySpellingOfADomainAsOneCookie) {
    StoreFixture fixture;
    fixture.capture("https://api.example.com/", {"sid=1; Domain=.Example.com"});
    fixture.capture("https://api.example.com/", {"sid=2; Domain=example.COM"});
    // Both spellings normalise to example.com, so the second capture overwrites the first instead
    // of adding a second sid.
    EXPECT_EQ(fixture.cookieFor("https://api.example.com/"), "sid=2");
    // A sign-out that spells the domain another way still removes the cookie.
    fixture.capture("https://api.example.com/", {"sid=; Domain=EXAMPLE.com; Max-Age=0"});
    EXPECT_EQ(fixture.cookieFor("https://api.example.com/"), std::nullopt);
}

TEST(InMemoryNetworkSessionStore, GuardsSessionsByOwnerAndExpiry) {
    FixedClock clock{Date{1000}};
    InMemoryNetworkSessionStore store(clock);
    URLRequest request(url("https://example.com/"));

    // The expiry equals the clock, and that already counts as expired, so the first apply fails.
    auto expiring = store.registerSession("en.example", {}, Date{1000});
    EXPECT_EQ(expiring.expiresAt, std::optional<Date>(Date{1000}));
    // thrownDescription yields the thrown error's description, or an empty string when the call
    // returns normally, as the check after the wrong-owner revoke shows.
    EXPECT_EQ(thrownDescription([&] { store.apply(expiring.sessionID, "en.example", request); }), "unauthorized");
    // The expired session is gone: even an earlier clock finds nothing.
    clock.set(Date{10});
    EXPECT_EQ(thrownDescription([&] { store.apply(expiring.sessionID, "en.example", request); }), "unauthorized");

    auto owned = store.registerSession("en.example", {}, Date{2000}).sessionID;
    // Using the ID under another owner is refused with the same unauthorized result as an unknown
    // ID.
    EXPECT_EQ(thrownDescription([&] { store.apply(owned, "en.other", request); }), "unauthorized");
    EXPECT_EQ(thrownDescription([&] {
                  store.capture(owned, "en.other", HTTPURLResponse(200, url("https://example.com/"), {}));
              }),
              "unauthorized");
    EXPECT_EQ(thrownDescription([&] {
                  store.capture("missing", "en.example", HTTPURLResponse(200, url("https://example.com/"), {}));
              }),
              "unauthorized");
    // A revoke under the wrong owner leaves the session in place, so the real owner's next apply
    // still succeeds.
    store.revoke(owned, "en.other");
    EXPECT_EQ(thrownDescription([&] { store.apply(owned, "en.example", request); }), "");
    store.revoke(owned, "en.example");
    EXPECT_EQ(thrownDescription([&] { store.apply(owned, "en.example", request); }), "unauthorized");
}

// Fills every byte with 0xFF. The expected ID then differs from all-F only where the store sets
// the UUID version nibble to 4 and the variant bits that turn F into B.
struct ZeroRandom : RandomSource {
    void fill(void* buffer, std::size_t size) override { std::memset(buffer, 0xFF, size); }
};

TEST(InMemoryNetworkSessionStore, NamesSessionsWithUpperCaseVersionFourUUIDs) {
    FixedClock clock{Date{0}};
    ZeroRandom ones;
    InMemoryNetworkSessionStore fixed(clock, ones);
    EXPECT_EQ(fixed.registerSession("a", {}, std::nullopt).sessionID, "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");

    InMemoryNetworkSessionStore store(clock);
    // The pattern expects upper-case hex in 8-4-4-4-12 groups. The 20 IDs from the default random
    // source must all differ.
    auto pattern = *Regex::compile("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        auto id = store.registerSession("a", {}, std::nullopt).sessionID;
        EXPECT_TRUE(pattern.matches(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(HTTPCookie, ReadsAttributesByTheCookieRules) {
    const Date now{1'700'000'000};
    const URL from = url("https://Shop.Example.com/a/b/c?x=1");
    // Spaces around the name and value are trimmed, and the host is lower-cased into the domain.
    // Without Expires or Max-Age, the cookie has no expiry.
    auto cookie = HTTPCookie::parse(" id = 42 ; Path=/a; Secure; HttpOnly", from, now);
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->name, "id");
    EXPECT_EQ(cookie->value, "42");
    EXPECT_EQ(cookie->domain, "shop.example.com");
    EXPECT_EQ(cookie->path, "/a");
    EXPECT_TRUE(cookie->secure);
    EXPECT_EQ(cookie->expiresAt, std::nullopt);

    // Without a usable Path, the default is the request path up to its last slash. /a/b/c gives
    // /a/b, while /top or an empty path gives /. A relative Path is ignored the same way.
    EXPECT_EQ(HTTPCookie::parse("a=1", from, now)->path, "/a/b");
    EXPECT_EQ(HTTPCookie::parse("a=1; Path=relative", from, now)->path, "/a/b");
    EXPECT_EQ(HTTPCookie::parse("a=1", url("https://example.com/top"), now)->path, "/");
    EXPECT_EQ(HTTPCookie::parse("a=1", url("https://example.com"), now)->path, "/");
    EXPECT_EQ(HTTPCookie::parse("a=1; Domain=Example.COM", from, now)->domain, "example.com");
    EXPECT_EQ(HTTPCookie::parse("a=1; Domain=.Example.COM", from, now)->domain, "example.com");

    // Max-Age wins over Expires in either order; zero or less is already expired.
    auto expires = "Expires=Wed, 21 Oct 2015 07:28:00 GMT";
    EXPECT_EQ(HTTPCookie::parse(std::string("a=1; Max-Age=60; ") + expires, from, now)->expiresAt, Date{1'700'000'060});
    EXPECT_EQ(HTTPCookie::parse(std::string("a=1; ") + expires + "; Max-Age=60", from, now)->expiresAt, Date{1'700'000'060});
    // With only Expires, its parsed seconds become the expiry.
    EXPECT_EQ(HTTPCookie::parse(std::string("a=1; ") + expires, from, now)->expiresAt, Date{1'445'412'480});
    // A Max-Age of zero or less gives an expiry before 1970, so the cookie is past its expiry at
    // now.
    EXPECT_LT(HTTPCookie::parse("a=1; Max-Age=0", from, now)->expiresAt->secondsSince1970, 0);
    EXPECT_LT(HTTPCookie::parse("a=1; Max-Age=-5", from, now)->expiresAt->secondsSince1970, 0);
    // A Max-Age that is not a whole number is ignored and leaves no expiry.
    EXPECT_EQ(HTTPCookie::parse("a=1; Max-Age=1x", from, now)->expiresAt, std::nullopt);

    // The refused inputs are a missing '=', an empty or blank name, a Domain that is neither the
    // host nor one of its parents, Domain=com in either spelling, and CR, LF, DEL, other control
    // bytes or NUL in the name or value. The NUL string is built with an explicit length so that
    // it keeps the NUL.
    for (const std::string& refused : std::vector<std::string>{"novalue", "=1", " =1", "a=1; Domain=other.com", "a=1; Domain=example.co",
                                "a=1; Domain=com", "a=1; Domain=.COM", "a=b\rc", "a\rb=c", "a=b\nc", "a=\x7f",
                                "a=\x01", std::string("a=b\0c", 5)})
        EXPECT_EQ(HTTPCookie::parse(refused, from, now), std::nullopt) << refused;
    // A tab is no control character to a cookie; a single label is the host's own name.
    EXPECT_EQ(HTTPCookie::parse("a=b\tc", from, now)->value, "b\tc");
    EXPECT_EQ(HTTPCookie::parse("a=1; Domain=NAS", url("http://nas/"), now)->domain, "nas");
    // IPv6 literals are kept in the one form hosts compare in.
    EXPECT_EQ(HTTPCookie::parse("a=1", url("https://[0:0::1]:8443/"), now)->domain, "::1");
}

TEST(InMemoryNetworkSessionStore, StoresNoCookieThatCouldBreakOrWidenTheSession) {
    StoreFixture fixture;
    // Only good=1 is stored. bad has a CR in its value, wide's Domain=test is refused, and ctl has
    // a control byte in its name.
    fixture.capture("https://provider.test/", {"good=1", "bad=a\rb", "wide=1; Domain=test", "ctl\x01=1"});
    EXPECT_EQ(fixture.cookieFor("https://provider.test/"), "good=1");
    EXPECT_EQ(fixture.cookieFor("https://other.test/"), std::nullopt);
    EXPECT_EQ(fixture.cookieFor("https://[::1]/"), std::nullopt);
}

TEST(InMemoryNetworkSessionStore, NamesTheFieldsItSetSoThatRedirectsCanDropThem) {
    FixedClock clock{Date{1'700'000'000}};
    InMemoryNetworkSessionStore store{clock};
    auto session = store.registerSession("en.example", {{"Authorization", "Bearer t"}, {"X-Token", "1"}}, std::nullopt)
                       .sessionID;
    URLRequest request(url("https://example.com/"));
    // sessionFieldNames lists the stored fields in registration order. Cookie is added once a
    // cookie is actually sent.
    EXPECT_EQ(store.apply(session, "en.example", request).sessionFieldNames,
              (std::vector<std::string>{"Authorization", "X-Token"}));
    store.capture(session, "en.example", HTTPURLResponse(200, url("https://example.com/"), {{"Set-Cookie", "a=1"}}));
    EXPECT_EQ(store.apply(session, "en.example", request).sessionFieldNames,
              (std::vector<std::string>{"Authorization", "X-Token", "Cookie"}));
    // Cookies of an IPv6 host reach it however its literal is written.
    store.capture(session, "en.example", HTTPURLResponse(200, url("https://[::1]/"), {{"Set-Cookie", "v6=1"}}));
    EXPECT_EQ(store.apply(session, "en.example", URLRequest(url("https://[0:0::1]/"))).value("Cookie"), "v6=1");
}

TEST(HTTPCookie, ReadsCookieDatesInTheirCommonForms) {
    // Four spellings are accepted: the two-digit year 94 lands on the same second as the form
    // without a zone, and the leap day is valid. An impossible day, year 1600, hour 24, a missing
    // time and an empty string all give nullopt.
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {"Wed, 21 Oct 2015 07:28:00 GMT", 1'445'412'480},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784'111'777},
        {"Sun Nov  6 08:49:37 1994", 784'111'777},
        {"6 nov 2069 8:49:37", 3'150'953'377},
        {"Sat, 29 Feb 2020 00:00:00 GMT", 1'582'934'400},
        {"Sun, 30 Feb 2020 00:00:00 GMT", std::nullopt},
        {"Wed, 21 Oct 1600 07:28:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015 24:00:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        auto date = HTTPCookie::parseCookieDate(text);
        // The check compares seconds, so both a parse miss and a wrong value show up in the
        // failure with their text.
        EXPECT_EQ(date ? std::optional<double>(date->secondsSince1970) : std::nullopt, seconds) << text;
    }
}

}  // namespace
}  // namespace karvel
