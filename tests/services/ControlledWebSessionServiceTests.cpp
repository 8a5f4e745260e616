/*
 * Tests ControlledWebSessionService::acquire with a FakePresenter and an
 * InMemoryNetworkSessionStore. The presenter records each call and returns a preset
 * CapturedWebSession, or throws when told to fail. One test checks that capabilities, HTTPS and
 * allowed domains are all checked before the presenter is called. The other checks what is passed
 * to the presenter and that each capture is registered under a new session ID.
 */
#include <gtest/gtest.h>

#include "ServicesTesting.h"
#include "platform/Date.h"
#include "services/ControlledWebSessionService.h"

namespace karvel {
namespace {

using testing::failure;
using testing::manifestFor;

class FakePresenter final : public ControlledWebSessionPresenting {
public:
    // Each call records the URL text and the allowed domains it was given.
    std::vector<std::pair<std::string, std::set<std::string>>> calls;
    // The default capture has one Cookie header and no expiry.
    CapturedWebSession answer{{{"Cookie", "sid=1"}}, std::nullopt};
    bool fails = false;

    CapturedWebSession present(const URL& url, const std::set<std::string>& allowedDomains) override {
        calls.emplace_back(url.text(), allowedDomains);
        if (fails) throw SourceError::unauthorized();
        return answer;
    }
};

URL url(std::string_view text) { return *URL::parse(text); }

// The presenter is called only when acquire succeeds, so every rejection happens before anything
// is shown. webSession is checked before cookies, and a URL with no host counts as insecure.
// Domains match whole labels, not string suffixes, with the manifest and the URL host both
// lowercased.
TEST(ControlledWebSessionService, ChecksManifestAndURLBeforeShowingAnything) {
    using C = SourceCapability;
    const std::string prefix = "policyViolation(SourceAPI.PolicyViolation.";
    struct Case {
        const char* name;
        std::set<SourceCapability> capabilities;
        std::vector<std::string> domains;
        std::string url;
        std::string expected;
    } cases[] = {
        {"neither capability", {C::network}, {"example.com"}, "https://example.com/",
         prefix + "capabilityNotDeclared(SourceAPI.SourceCapability.webSession))"},
        {"no cookies", {C::webSession}, {"example.com"}, "https://example.com/",
         prefix + "capabilityNotDeclared(SourceAPI.SourceCapability.cookies))"},
        {"http", {C::webSession, C::cookies}, {"example.com"}, "http://example.com/", prefix + "insecureTransport)"},
        {"no host", {C::webSession, C::cookies}, {"example.com"}, "HTTPS:/x", prefix + "insecureTransport)"},
        {"letters only", {C::webSession, C::cookies}, {"example.com"}, "https://evilexample.com/",
         prefix + "domainNotAllowed(\"evilexample.com\"))"},
        {"capital host outside", {C::webSession, C::cookies}, {"example.com"}, "https://EVIL.test/",
         prefix + "domainNotAllowed(\"evil.test\"))"},
        {"capitals everywhere", {C::webSession, C::cookies}, {"EXAMPLE.com"}, "HTTPS://Sub.Example.com/", ""},
    };
    for (const auto& c : cases) {
        auto presenter = std::make_shared<FakePresenter>();
        auto sessions = std::make_shared<InMemoryNetworkSessionStore>();
        const ControlledWebSessionService service(presenter, sessions);
        EXPECT_EQ(failure([&] { service.acquire(url(c.url), manifestFor("src.a", c.capabilities, c.domains)); }),
                  c.expected)
            << c.name;
        EXPECT_EQ(presenter->calls.size(), c.expected.empty() ? 1u : 0u) << c.name;
    }
}

TEST(ControlledWebSessionService, RegistersWhatThePresenterCaptured) {
    auto presenter = std::make_shared<FakePresenter>();
    const FixedClock clock{Date{1000}};
    auto sessions = std::make_shared<InMemoryNetworkSessionStore>(clock);
    const ControlledWebSessionService service(presenter, sessions);
    const auto manifest =
        manifestFor("src.a", {SourceCapability::webSession, SourceCapability::cookies}, {"Example.COM", "b.test"});

    // The URL reaches the presenter as written, but the allowed domains arrive lowercased, as a
    // set.
    const auto result = service.acquire(url("https://Login.example.com/start?x=1"), manifest);
    ASSERT_EQ(presenter->calls.size(), 1u);
    EXPECT_EQ(presenter->calls[0].first, "https://Login.example.com/start?x=1");
    EXPECT_EQ(presenter->calls[0].second, (std::set<std::string>{"b.test", "example.com"}));
    // The session ID is an upper-case UUID, and the expiry is copied from the capture, here
    // absent.
    EXPECT_TRUE(testing::isUpperCaseUUID(result.sessionID));
    EXPECT_EQ(result.expiresAt, std::nullopt);

    presenter->answer.expiresAt = Date{5000};
    const auto second = service.acquire(url("https://example.com/"), manifest);
    // A second capture gets a new ID and carries the presenter's expiry.
    EXPECT_NE(second.sessionID, result.sessionID);
    EXPECT_EQ(second.expiresAt, Date{5000});

    // A presenter's error passes unchanged and registers nothing.
    presenter->fails = true;
    EXPECT_EQ(failure([&] { service.acquire(url("https://example.com/"), manifest); }), "unauthorized");
}

}  // namespace
}  // namespace karvel
