/*
 * Tests install links, package downloads and package checks for signed source packages. An install
 * link carries an HTTPS package address and an encoded publisher descriptor. installLink writes
 * it, installRequest reads it back into a request holding the descriptor and its key fingerprint,
 * and handles recognises it. Downloads go through a scripted HTTP transport that records each
 * request, and verify checks a loaded package against the publisher named in a request. Failures
 * are compared by error kind through failureKind.
 */
#include <gtest/gtest.h>

#include <memory>

#include "distribution/OrvaneLink.h"
#include "distribution/SourcePackageDownloadError.h"
#include "distribution/SourcePackageDownloader.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/PackagingTestSupport.h"
#include "packaging/SourcePackageSigner.h"
#include "support/ScriptedHTTPTransport.h"

namespace karvel {
namespace {

using testing::url;
using Kind = SourcePackageDownloadError::Kind;

const std::string packageAddress = "https://repo.example.org/packages/en.example-1.0.0.mangasource";
/// The publisher payload of Demo Dev, demo-publisher-key and the RFC 8032 test-2 key.
const std::string demoPayload =
    "ewogICJkZXZlbG9wZXJOYW1lIiA6ICJEZW1vIERldiIsCiAgImtleUlEIiA6ICJkZW1vLXB1Ymxpc2hlci1rZXkiLAogICJwdWJsaWNLZXkiIDogIlB"
    "VQVh3K2hEaVZxU3R3cW5UUnQrdkp5WUxNOHV4SmFNd00xVjhTcjBaZ3c9IiwKICAic2NoZW1hVmVyc2lvbiIgOiAxCn0";
const std::string demoLink = "orvane://source/install?url=" + packageAddress + "&publisher=" + demoPayload;

Bytes publisherKey() { return SourcePackageSigner().publicKey(testing::rfcSeed2()); }

PublisherEnrollmentDescriptor demoPublisher() {
    return {.schemaVersion = 1, .keyID = "demo-publisher-key", .publicKey = publisherKey(), .developerName = "Demo Dev"};
}

SourceInstallRequest demoRequest() {
    // The fingerprint is the SHA-256 hex of the raw public key; the round trip at the first
    // install-link test shows installRequest derives the same value.
    return {url(packageAddress), {demoPublisher(), sha256Hex(publisherKey())}};
}

/// en.example signed by the demo publisher.
SourcePackage demoPackage(SemanticVersion minAppVersion = {1, 0, 0}, std::string developer = "Demo Dev") {
    // Starts from the golden manifest and changes the ID, developer, minimum app version and key
    // ID, then signs with the second test seed, so the package verifies under publisherKey().
    SourceManifest manifest = testing::goldenManifest();
    manifest.id = "en.example";
    manifest.developer = std::move(developer);
    manifest.minAppVersion = minAppVersion;
    manifest.signingIdentity.keyID = "demo-publisher-key";
    return SourcePackageSigner().sign(manifest, R"({"schemaVersion":1})", std::nullopt, std::nullopt,
                                      testing::rfcSeed2());
}

Bytes archive(const SourcePackage& package) {
    return ArchivedSourcePackageWriter(ArchivedSourcePackageWriter::Limits{}).archiveData(package);
}

// Returns the kind of a SourcePackageDownloadError, or nullopt when the action returns normally;
// any other exception propagates and fails the test.
template <class Action>
std::optional<Kind> failureKind(Action&& action) {
    try {
        action();
    } catch (const SourcePackageDownloadError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(InstallLinks, AreWrittenWithTheAddressThenThePublisherPayload) {
    const URL link = SourcePackageDownloader::installLink(url(packageAddress), demoPublisher());
    EXPECT_EQ(link.text(), demoLink);
    EXPECT_EQ(SourcePackageDownloader::installRequest(link), demoRequest());
}

TEST(InstallLinks, AreReadInEitherItemOrder) {
    const auto swapped = url("orvane://source/install?publisher=" + demoPayload + "&url=" + packageAddress);
    EXPECT_EQ(SourcePackageDownloader::installRequest(swapped), demoRequest());
    // Scheme and host match without regard to case and a port is ignored, but the path must be
    // exactly install.
    EXPECT_EQ(SourcePackageDownloader::installRequest(url("ORVANE://Source:8443/install?url=" + packageAddress +
                                                          "&publisher=" + demoPayload)),
              demoRequest());
}

TEST(InstallLinks, ReadersRefuseBrokenLinksAndCheckTheAddressFirst) {
    const std::string badKeyPayload = encodeLinkPayload(
        R"({"developerName":"Demo Dev","keyID":"-bad","publicKey":"PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=","schemaVersion":1})");
    // Address faults all give invalidURL: wrong path case, a trailing slash, a repeated or extra
    // item, any fragment even an empty one, a missing url value, plain HTTP, user info, and an
    // escaped # inside the address. Only links with a sound address and a bad payload give
    // invalidPublisher, so the address is checked first.
    const struct {
        std::string link;
        Kind kind;
    } cases[] = {
        {"orvane://source/Install?url=" + packageAddress + "&publisher=" + demoPayload, Kind::invalidURL},
        {"orvane://source/install/?url=" + packageAddress + "&publisher=" + demoPayload, Kind::invalidURL},
        {"orvane://source/install?url=" + packageAddress + "&url=" + packageAddress, Kind::invalidURL},
        {demoLink + "&extra=1", Kind::invalidURL},
        {demoLink + "#", Kind::invalidURL},
        {"orvane://source/install", Kind::invalidURL},
        {"orvane://source/install?url&publisher=" + demoPayload, Kind::invalidURL},
        {"orvane://source/install?url=http://repo.example.org/p.mangasource&publisher=x", Kind::invalidURL},
        {"orvane://source/install?url=https://user@repo.example.org/p.mangasource&publisher=x", Kind::invalidURL},
        {"orvane://source/install?url=https://repo.example.org/p.mangasource%23top&publisher=" + demoPayload,
         Kind::invalidURL},
        {"orvane://source/install?url=" + packageAddress + "&publisher=" + badKeyPayload, Kind::invalidPublisher},
        {"orvane://source/install?url=" + packageAddress + "&publisher=a", Kind::invalidPublisher},
        {"orvane://source/install?url=" + packageAddress + "&publisher=", Kind::invalidPublisher},
        {demoLink + std::string(16'384 - demoLink.size() + 1, 'A'), Kind::invalidURL},
    };
    // The last case pads the link to 16,385 characters, one above the 16,384 limit.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.link);
        EXPECT_EQ(failureKind([&] { SourcePackageDownloader::installRequest(url(test.link)); }), test.kind);
    }
}

// Writing applies the same rules: a plain HTTP address, a descriptor of schema version 2, or a
// link over the length limit is refused.
TEST(InstallLinks, WritersRefuseAnInsecureAddressOrAnUnwritablePublisher) {
    PublisherEnrollmentDescriptor schema2 = demoPublisher();
    schema2.schemaVersion = 2;
    EXPECT_EQ(failureKind([&] {
                  SourcePackageDownloader::installLink(url("http://repo.example.org/p.mangasource"), demoPublisher());
              }),
              Kind::invalidURL);
    EXPECT_EQ(failureKind([&] { SourcePackageDownloader::installLink(url(packageAddress), schema2); }),
              Kind::invalidPublisher);
    // The limit counts the whole link, the package address included.
    const std::string longAddress = "https://repo.example.org/" + std::string(16'384, 'p');
    EXPECT_EQ(failureKind([&] { SourcePackageDownloader::installLink(url(longAddress), demoPublisher()); }),
              Kind::invalidURL);
}

TEST(InstallLinks, AreRecognisedBySchemeHostAndPathAlone) {
    // Only scheme, host and path count: case in scheme and host, a query and a fragment are
    // ignored, while a trailing slash or another host and path are not.
    EXPECT_TRUE(SourcePackageDownloader::handles(url("orvane://source/install")));
    EXPECT_TRUE(SourcePackageDownloader::handles(url("Orvane://SOURCE/install?x#y")));
    EXPECT_FALSE(SourcePackageDownloader::handles(url("orvane://source/install/")));
    EXPECT_FALSE(SourcePackageDownloader::handles(url("orvane://publisher/enroll")));
}

class Downloads : public ::testing::Test {
protected:
    // Shared so the test keeps its own handle to the transport it gives the downloader, for
    // scripting responses and reading the recorded calls.
    std::shared_ptr<testing::ScriptedHTTPTransport> transport = std::make_shared<testing::ScriptedHTTPTransport>();
    SourcePackageDownloader downloader{transport, ArchivedSourcePackageLoader()};
};

TEST_F(Downloads, SendOneBoundedGETToTheAddressAndLoadAnySuccessfulStatus) {
    // A 203 status still counts as success, and the body is loaded as the package.
    transport->respond(203, {}, archive(demoPackage()));
    const SourcePackage package = downloader.download(url(packageAddress));
    EXPECT_EQ(package, demoPackage());

    const auto calls = transport->calls();
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls.front();
    EXPECT_EQ(call.request.url.text(), packageAddress);
    EXPECT_EQ(call.request.method, HTTPMethod::get);
    EXPECT_EQ(call.request.cachePolicy, SourceCachePolicy::reloadIgnoringCache);
    EXPECT_EQ(call.request.timeoutInterval, 30);
    // The Accept header is the only header sent.
    EXPECT_EQ(call.request.headerFields,
              (std::vector<HTTPHeaderField>{{"Accept", "application/zip, application/octet-stream"}}));
    // Redirects must stay within the allowed domains, and that set holds just the host of the
    // package address.
    EXPECT_EQ(call.redirectPolicy, RedirectPolicy::sameAllowedDomain);
    EXPECT_EQ(call.allowedDomains, (std::set<std::string>{"repo.example.org"}));
    // The body cap is 8,388,608 bytes, which is 8 MiB.
    EXPECT_EQ(call.maximumResponseBytes, 8'388'608);
}

TEST_F(Downloads, RefuseOtherStatusesBodiesAndAddresses) {
    // The five scripted responses are used in order by the next five downloads.
    transport->respond(304, {}, archive(demoPackage()))
        .respond(404)
        .respond(302, {{"Location", "https://elsewhere.example/p"}})
        .respond(200, {}, "not a zip")
        .respond(200, {}, Bytes(8'388'609, 'x'));
    // A 304 with a valid archive as its body, a 404 and a 302 all give notAPackage, as does a 200
    // whose body is not an archive.
    EXPECT_EQ(failureKind([&] { downloader.download(url(packageAddress)); }), Kind::notAPackage);
    EXPECT_EQ(failureKind([&] { downloader.download(url(packageAddress)); }), Kind::notAPackage);
    EXPECT_EQ(failureKind([&] { downloader.download(url(packageAddress)); }), Kind::notAPackage);
    EXPECT_EQ(failureKind([&] { downloader.download(url(packageAddress)); }), Kind::notAPackage);
    // One byte over the cap gives tooLarge instead of notAPackage.
    EXPECT_EQ(failureKind([&] { downloader.download(url(packageAddress)); }), Kind::tooLarge);
    for (const char* address : {"http://repo.example.org/p", "https://u@repo.example.org/p", "https://repo.example.org/p#x"})
        EXPECT_EQ(failureKind([&] { downloader.download(url(address)); }), Kind::invalidURL) << address;
    // Still five calls: the three bad addresses are refused before any request is sent.
    EXPECT_EQ(transport->calls().size(), 5u);
}

TEST(PackageChecks, AcceptOnlyThePublishersOwnPackages) {
    // The publisher's own package passes. A package naming another developer is refused as not
    // matching the publisher, and a request carrying another public key fails the signature check.
    EXPECT_EQ(failureKind([] { SourcePackageDownloader::verify(demoPackage(), demoRequest(), {1, 0, 0}); }),
              std::nullopt);
    EXPECT_EQ(failureKind([] {
                  SourcePackageDownloader::verify(demoPackage({1, 0, 0}, "Other Dev"), demoRequest(), {1, 0, 0});
              }),
              Kind::publisherDoesNotMatchPackage);
    EXPECT_EQ(failureKind([] {
                  SourcePackageDownloader::verify(demoPackage({2, 0, 0}), demoRequest(), {1, 0, 0});
              }),
              Kind::invalidSignature);
    SourceInstallRequest otherKey = demoRequest();
    otherKey.publisher.descriptor.publicKey = SourcePackageSigner().publicKey(testing::rfcSeed());
    EXPECT_EQ(failureKind([&] { SourcePackageDownloader::verify(demoPackage(), otherKey, {1, 0, 0}); }),
              Kind::invalidSignature);
}

}  // namespace
}  // namespace karvel
