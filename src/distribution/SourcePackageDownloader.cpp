/*
 * Builds and reads install links, downloads packages over HTTPS, and checks them against a named
 * publisher. installLink wraps a package URL together with the publisher's enrollment payload.
 * installRequest reverses this and rebuilds a publisher link, so the enrollment codec's rules
 * apply again. download fetches and loads the archive. verify matches the package to that
 * publisher and checks its signature against a store holding only that publisher's key. Failures
 * are reported as SourcePackageDownloadError kinds, and the underlying error's detail is dropped.
 */
#include "distribution/SourcePackageDownloader.h"

#include <array>

#include "distribution/OrvaneLink.h"
#include "distribution/OrvaneURLScheme.h"
#include "distribution/PublisherEnrollmentCodec.h"
#include "distribution/SourcePackageDownloadError.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourcePackageVerifier.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using Kind = SourcePackageDownloadError::Kind;

// Install links use host "source" and path "/install" with this class's byte limit. Publisher
// links use the enrollment codec's own host, path and limit, so a payload moves between the two
// kinds of link unchanged.
constexpr OrvaneLinkKind installLinkKind{"source", "/install",
                                         static_cast<std::size_t>(SourcePackageDownloader::maximumInstallLinkBytes)};
constexpr OrvaneLinkKind publisherLinkKind{"publisher", "/enroll",
                                           static_cast<std::size_t>(PublisherEnrollmentCodec::maximumImportURLBytes)};
// Item names in the order the link's values are indexed below: 0 is the package URL, 1 is the
// publisher payload.
constexpr std::array<std::string_view, 2> installItems{"url", "publisher"};
constexpr std::array<std::string_view, 1> payloadItem{"payload"};
constexpr double downloadTimeoutSeconds = 30;

// A package URL must use https, name a non-empty host, and carry no user info or fragment. The
// scheme is lowercased before comparing, so "HTTPS" also passes.
bool isPackageURL(const URL& url) {
    return text::lowercase(url.scheme()) == "https" && url.host() && !url.host()->empty() && !url.userInfo() &&
           !url.fragment();
}

}  // namespace

// The scheme is compared ignoring case and the host is lowercased, but the path must match
// exactly, so "/Install" is not handled.
bool SourcePackageDownloader::handles(const URL& url) {
    return text::equalsIgnoringASCIICase(url.scheme(), OrvaneURLScheme::enrollment) && url.host() &&
           text::lowercase(*url.host()) == installLinkKind.host && url.path() == installLinkKind.path;
}

URL SourcePackageDownloader::installLink(const URL& packageURL, const PublisherEnrollmentDescriptor& publisher) {
    if (!isPackageURL(packageURL)) throw SourcePackageDownloadError(Kind::invalidURL);
    std::optional<std::vector<std::string>> payload;
    try {
        // The payload is taken from the import URL the codec makes and read back under the
        // publisher-link rules. Only a payload that reader accepts gets embedded.
        payload = readOrvaneLink(PublisherEnrollmentCodec().importURL(publisher), publisherLinkKind, payloadItem);
    } catch (const Error&) {
        throw SourcePackageDownloadError(Kind::invalidPublisher);
    }
    // An import URL that does not read back also counts as invalidPublisher.
    if (!payload) throw SourcePackageDownloadError(Kind::invalidPublisher);
    const std::array<std::pair<std::string_view, std::string_view>, 2> items{
        {{"url", packageURL.text()}, {"publisher", payload->front()}}};
    auto link = makeOrvaneLink(installLinkKind, items);
    // makeOrvaneLink gives nothing when it cannot build the link, and that is reported as
    // invalidURL.
    if (!link) throw SourcePackageDownloadError(Kind::invalidURL);
    return *std::move(link);
}

SourceInstallRequest SourcePackageDownloader::installRequest(const URL& link) {
    const auto values = readOrvaneLink(link, installLinkKind, installItems);
    if (!values) throw SourcePackageDownloadError(Kind::invalidURL);
    // The embedded URL must pass the same package-URL rules that installLink applied when the link
    // was made.
    auto packageURL = URL::parse((*values)[0]);
    if (!packageURL || !isPackageURL(*packageURL)) throw SourcePackageDownloadError(Kind::invalidURL);

    // The payload is read exactly as a publisher enrollment link would carry it,
    // so that reader's rules and limits hold here too.
    const std::array<std::pair<std::string_view, std::string_view>, 1> items{{{"payload", (*values)[1]}}};
    auto publisherLink = makeOrvaneLink(publisherLinkKind, items);
    if (!publisherLink) throw SourcePackageDownloadError(Kind::invalidPublisher);
    try {
        // Any failure of the codec on the rebuilt link becomes invalidPublisher.
        return {*std::move(packageURL), PublisherEnrollmentCodec().decodeImportURL(*publisherLink)};
    } catch (const Error&) {
        throw SourcePackageDownloadError(Kind::invalidPublisher);
    }
}

SourcePackage SourcePackageDownloader::download(const URL& packageURL) const {
    if (!isPackageURL(packageURL)) throw SourcePackageDownloadError(Kind::invalidURL);
    URLRequest request(packageURL);
    request.method = HTTPMethod::get;
    // The cache is ignored, so each download fetches the current bytes.
    request.cachePolicy = SourceCachePolicy::reloadIgnoringCache;
    request.timeoutInterval = downloadTimeoutSeconds;
    request.headerFields = {{"Accept", "application/zip, application/octet-stream"}};
    // Redirects are allowed only within the package's own host, lowercased. The transport is also
    // given the byte limit.
    const TransportResponse response =
        transport_->send(request, RedirectPolicy::sameAllowedDomain, {text::lowercase(*packageURL.host())},
                         maximumBytes, CancellationToken());
    const std::int64_t status = response.response.statusCode;
    // Only 2xx statuses are accepted. Example: a 404 or 500 is reported as notAPackage.
    if (status < 200 || status > 299) throw SourcePackageDownloadError(Kind::notAPackage);
    // The size is checked again after the transfer, so a body over maximumBytes is refused even
    // when the transport returns it.
    if (static_cast<std::int64_t>(response.body.size()) > maximumBytes) throw SourcePackageDownloadError(Kind::tooLarge);
    try {
        // Any loader error, such as an archive that does not parse, becomes notAPackage.
        return loader_.loadData(response.body);
    } catch (const Error&) {
        throw SourcePackageDownloadError(Kind::notAPackage);
    }
}

void SourcePackageDownloader::verify(const SourcePackage& package, const SourceInstallRequest& request,
                                     SemanticVersion appVersion) {
    const PublisherEnrollmentDescriptor& publisher = request.publisher.descriptor;
    // The package must name the publisher's key identifier and developer name. Both are checked
    // before any signature work, and a mismatch on either gives publisherDoesNotMatchPackage.
    if (package.manifest.signingIdentity.keyID != publisher.keyID || package.manifest.developer != publisher.developerName)
        throw SourcePackageDownloadError(Kind::publisherDoesNotMatchPackage);
    // The store holds only this publisher's key, so a package signed with any other key fails
    // verification.
    InMemoryTrustedSigningKeyStore store({TrustedSigningKey(publisher.keyID, publisher.publicKey)});
    // The validator settings are fixed here, except appVersion, which comes from the caller.
    const SourcePackageVerifier verifier(
        ManifestValidator({.manifestVersions = {1, 1}, .apiVersion = {1, 1, 0}, .appVersion = appVersion}), store);
    try {
        verifier.verify(package);
    } catch (const Error&) {
        // Any verifier error, whether from the manifest or the signature, becomes
        // invalidSignature.
        throw SourcePackageDownloadError(Kind::invalidSignature);
    }
}

}  // namespace karvel
