/*
 * Turns enrollment input into a checked preview. Raw bytes and "orvane" links go straight to the
 * codec. An https address is first checked against the same rules as a repository configuration,
 * with its own lowercased host as the only allowed domain. It is then fetched once over the
 * injected transport, with redirects held to that domain and the body capped, and decoded only
 * after a 200 status. Transport failures are turned into `RepositoryEnrollmentImportError` kinds,
 * so callers handle a single error type.
 */
#include "distribution/RepositoryEnrollmentImporter.h"

#include "distribution/OrvaneURLScheme.h"
#include "distribution/RepositoryEnrollmentImportError.h"
#include "distribution/SourceRepositoryClientError.h"
#include "distribution/SourceRepositoryConfigurationValidator.h"
#include "networking/URLError.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// A timeout stays a timeout, and the four reachability codes become networkUnavailable.
// Cancellation and any other code fall through to downloadFailed.
RepositoryEnrollmentImportError importErrorFor(const URLError& error) {
    switch (error.code()) {
    case URLError::Code::timedOut: return RepositoryEnrollmentImportError::timeout();
    case URLError::Code::notConnectedToInternet:
    case URLError::Code::networkConnectionLost:
    case URLError::Code::cannotFindHost:
    case URLError::Code::cannotConnectToHost: return RepositoryEnrollmentImportError::networkUnavailable();
    case URLError::Code::cancelled:
    case URLError::Code::other: break;
    }
    return RepositoryEnrollmentImportError::downloadFailed();
}

}  // namespace

RepositoryEnrollmentPreview RepositoryEnrollmentImporter::load(std::string_view bytes) const {
    return codec_.decode(bytes);
}

RepositoryEnrollmentPreview RepositoryEnrollmentImporter::load(const URL& url) const {
    // The scheme is compared without regard to ASCII case, so a link whose scheme is written in
    // upper case still reaches the link reader.
    if (text::equalsIgnoringASCIICase(url.scheme(), OrvaneURLScheme::enrollment)) return codec_.decodeImportURL(url);
    // Checked before any network use. A query is not refused here; only the scheme, host,
    // credentials and fragment are checked.
    if (!text::equalsIgnoringASCIICase(url.scheme(), "https") || !url.host() || url.host()->empty() ||
        url.userInfo() || url.fragment()) {
        throw RepositoryEnrollmentImportError::invalidImportURL();
    }
    const std::string host = text::lowercase(*url.host());
    // The download is held to the address's own host, under the rules every
    // repository configuration must meet: an IP literal or a single label fails.
    const SourceRepositoryConfiguration bootstrap{
        "repository.enrollment.bootstrap", url, {host}, SourceRepositoryConfiguration::LegacyUnsigned{}};
    try {
        SourceRepositoryConfigurationValidator().validate(bootstrap);
    } catch (const SourceRepositoryClientError&) {
        throw RepositoryEnrollmentImportError::invalidImportURL();
    }

    URLRequest request(url);
    request.method = HTTPMethod::get;
    // Ignoring the cache means every import reads what the server serves at that moment.
    request.cachePolicy = SourceCachePolicy::reloadIgnoringCache;
    request.timeoutInterval = downloadTimeoutSeconds;
    request.headerFields = {{"Accept", "application/json"}, {"User-Agent", "Tessarine/1 RepositoryEnrollment"}};
    TransportResponse response{Bytes(), HTTPURLResponse(url)};
    try {
        // Redirects are allowed only within bootstrap.allowedDomains, which holds just the
        // lowercased host, and a body longer than maximumDownloadBytes is not accepted.
        response = transport_->send(request, RedirectPolicy::sameAllowedDomain, bootstrap.allowedDomains,
                                    maximumDownloadBytes, CancellationToken());
    } catch (const URLError& error) {
        // A URLError keeps its code-specific mapping. Any other Error caught below becomes
        // downloadFailed.
        throw importErrorFor(error);
    } catch (const Error&) {
        throw RepositoryEnrollmentImportError::downloadFailed();
    }
    // The status is judged before the body, so an error page is not read as a
    // broken descriptor.
    if (response.response.statusCode != 200) {
        throw RepositoryEnrollmentImportError::unexpectedHTTPStatus(response.response.statusCode);
    }
    return codec_.decode(response.body);
}

}  // namespace karvel
