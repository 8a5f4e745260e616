/*
 * Checks the importer that turns an address, raw bytes or an import link into an enrollment
 * preview. A scripted HTTP transport records every call it receives. Only https addresses with a
 * named host reach the network, through one GET whose request fields, redirect policy, allowed
 * domain and response cap are all pinned. Bytes and links are decoded locally and must leave the
 * transport untouched. Non-200 statuses and transport failures are mapped onto a small set of
 * import errors, which errorOf turns into values that EXPECT_EQ can compare.
 */
#include <gtest/gtest.h>

#include <functional>

#include "EnrollmentTestSupport.h"
#include "contract/SourceError.h"
#include "distribution/RepositoryEnrollmentImportError.h"
#include "distribution/RepositoryEnrollmentImporter.h"
#include "networking/URLError.h"
#include "support/ScriptedHTTPTransport.h"

namespace karvel {
namespace {

using testing::ScriptedHTTPTransport;
using testing::url;

// The host is in mixed case. The request keeps the address text as given, while the allowed domain
// set holds the host in lower case.
const std::string address = "https://Repo.Example.org/demo.mangarepo";

// The demo descriptor as the codec writes it (386 bytes), used as the body of a good response.
std::string enrollmentFile() { return RepositoryEnrollmentDescriptorCodec().encode(testing::demoDescriptor()); }

// Returns the caught import error. Any other exception type propagates out of this helper.
RepositoryEnrollmentImportError errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const RepositoryEnrollmentImportError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a RepositoryEnrollmentImportError";
    // A placeholder value, returned only because the function must return something; the test has
    // already been marked failed.
    return RepositoryEnrollmentImportError::invalidDescriptor();
}

TEST(RepositoryEnrollmentImporter, DownloadsTheFileFromTheAddressAlone) {
    ASSERT_EQ(enrollmentFile().size(), 386u);
    ScriptedHTTPTransport transport;
    // Status 200, no headers, and the encoded file as the body.
    transport.respond(200, {}, enrollmentFile());
    const auto preview = RepositoryEnrollmentImporter(transport).load(url(address));
    EXPECT_EQ(preview.fingerprint, testing::p1Fingerprint);
    EXPECT_EQ(preview.request, testing::demoRequest());

    const auto calls = transport.calls();
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls[0];
    EXPECT_EQ(call.request.url.text(), address);
    EXPECT_EQ(call.request.method, HTTPMethod::get);
    // The download bypasses caches and waits at most 15 seconds.
    EXPECT_EQ(call.request.cachePolicy, SourceCachePolicy::reloadIgnoringCache);
    EXPECT_EQ(call.request.timeoutInterval, 15);
    EXPECT_EQ(call.request.headerFields, (std::vector<HTTPHeaderField>{
                                             {"Accept", "application/json"},
                                             {"User-Agent", "Tessarine/1 RepositoryEnrollment"},
                                         }));
    // Redirects may only stay within the allowed domain. The body is capped at 65,536 bytes, the
    // same limit the decoder enforces.
    EXPECT_EQ(call.redirectPolicy, RedirectPolicy::sameAllowedDomain);
    // The allowed set is exactly the lower-cased host of the address.
    EXPECT_EQ(call.allowedDomains, (std::set<std::string>{"repo.example.org"}));
    EXPECT_EQ(call.maximumResponseBytes, 65'536);
}

TEST(RepositoryEnrollmentImporter, BytesAndLinksAreReadWithoutTheNetwork) {
    ScriptedHTTPTransport transport;
    const RepositoryEnrollmentImporter importer(transport);
    EXPECT_EQ(importer.load(std::string_view(enrollmentFile())).fingerprint, testing::p1Fingerprint);

    std::string link = RepositoryEnrollmentDescriptorCodec().importURL(testing::demoDescriptor()).text();
    // Rewrites the six-character scheme in upper case, showing that the importer matches the
    // scheme case-insensitively.
    link.replace(0, 6, "ORVANE");
    EXPECT_EQ(importer.load(url(link)).request, testing::demoRequest());
    // The host part of the link is checked, and a link with a different host is refused as
    // invalidImportURL.
    EXPECT_EQ(errorOf([&] { importer.load(url("orvane://publisher/enroll?payload=e30")); }),
              RepositoryEnrollmentImportError::invalidImportURL());
    // None of the three loads in this test sent a request.
    EXPECT_TRUE(transport.calls().empty());
}

TEST(RepositoryEnrollmentImporter, RefusesAddressesItMayNotFetchBeforeSending) {
    // Each address is refused before anything is sent. The list covers plain http, a file scheme,
    // no scheme, user info, a fragment, IPv4 and IPv6 literal hosts, and a single-label host with
    // no dot.
    for (const char* address : {
             "http://repo.example.org/demo.mangarepo",
             "file:///tmp/demo.mangarepo",
             "demo.mangarepo",
             "https://user@repo.example.org/demo.mangarepo",
             "https://repo.example.org/demo.mangarepo#top",
             "https://192.0.2.1/demo.mangarepo",
             "https://[2001:db8::1]/demo.mangarepo",
             "https://repository/demo.mangarepo",
         }) {
        SCOPED_TRACE(address);
        ScriptedHTTPTransport transport;
        EXPECT_EQ(errorOf([&] { RepositoryEnrollmentImporter(transport).load(url(address)); }),
                  RepositoryEnrollmentImportError::invalidImportURL());
        EXPECT_TRUE(transport.calls().empty());
    }
}

TEST(RepositoryEnrollmentImporter, MapsStatusesAndTransportFailures) {
    struct Case {
        const char* name;
        std::function<void(ScriptedHTTPTransport&)> script;
        RepositoryEnrollmentImportError expected;
    };
    // Only status 200 is accepted: 201, 304 and 404 all become unexpectedHTTPStatus. A 302 is
    // reported rather than followed. A timeout maps to timeout. Four connectivity codes map to
    // networkUnavailable, and the response cap, a non-HTTP reply and other URL errors map to
    // downloadFailed. A 200 whose body is "{}" reaches the decoder and fails as invalidDescriptor.
    const Case cases[] = {
        {"201", [](auto& t) { t.respond(201, {}, enrollmentFile()); },
         RepositoryEnrollmentImportError::unexpectedHTTPStatus(201)},
        {"304", [](auto& t) { t.respond(304); }, RepositoryEnrollmentImportError::unexpectedHTTPStatus(304)},
        {"404 page", [](auto& t) { t.respond(404, {}, "<html>not found</html>"); },
         RepositoryEnrollmentImportError::unexpectedHTTPStatus(404)},
        {"redirect not followed", [](auto& t) { t.respond(302, {{"Location", "https://elsewhere.example/x"}}); },
         RepositoryEnrollmentImportError::unexpectedHTTPStatus(302)},
        {"too large", [](auto& t) { t.fail(SourceError::policyViolation(PolicyViolation::responseTooLarge(65'537, 65'536))); },
         RepositoryEnrollmentImportError::downloadFailed()},
        {"not HTTP", [](auto& t) { t.fail(SourceError::unknown("Non-HTTP response")); },
         RepositoryEnrollmentImportError::downloadFailed()},
        {"timed out", [](auto& t) { t.fail(URLError(URLError::Code::timedOut, "timed out")); },
         RepositoryEnrollmentImportError::timeout()},
        {"cannot connect", [](auto& t) { t.fail(URLError(URLError::Code::cannotConnectToHost, "refused")); },
         RepositoryEnrollmentImportError::networkUnavailable()},
        {"cannot find host", [](auto& t) { t.fail(URLError(URLError::Code::cannotFindHost, "no host")); },
         RepositoryEnrollmentImportError::networkUnavailable()},
        {"offline", [](auto& t) { t.fail(URLError(URLError::Code::notConnectedToInternet, "offline")); },
         RepositoryEnrollmentImportError::networkUnavailable()},
        {"connection lost", [](auto& t) { t.fail(URLError(URLError::Code::networkConnectionLost, "lost")); },
         RepositoryEnrollmentImportError::networkUnavailable()},
        {"other", [](auto& t) { t.fail(URLError(URLError::Code::other, "tls")); },
         RepositoryEnrollmentImportError::downloadFailed()},
        {"not a descriptor", [](auto& t) { t.respond(200, {}, "{}"); },
         RepositoryEnrollmentImportError::invalidDescriptor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHTTPTransport transport;
        c.script(transport);
        EXPECT_EQ(errorOf([&] { RepositoryEnrollmentImporter(transport).load(url(address)); }), c.expected);
        // Exactly one call is made per case, so a failure is never retried.
        EXPECT_EQ(transport.calls().size(), 1u);
    }
}

}  // namespace
}  // namespace karvel
