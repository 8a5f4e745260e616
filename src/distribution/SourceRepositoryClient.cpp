/*
 * Downloads a repository's index, packages and icons through one GET helper that fixes the method,
 * cache policy, timeout, headers and redirect policy, and refuses any status but 200 or an
 * oversized body. Every public method first runs the configuration validator. An index then passes
 * these checks in order: envelope decoding and signature verification for a signed policy, or a
 * size check for an unsigned one; JSON decoding; structural validation; a host check of every
 * package address; and last the freshness store. A package is loaded by the archive loader and
 * then compared field by field with its entry, ending with a hash of the payload itself.
 */
#include "distribution/SourceRepositoryClient.h"

#include <limits>
#include <stdexcept>

#include "distribution/RepositoryIndexSignatureVerifier.h"
#include "distribution/RepositorySignatureError.h"
#include "distribution/SourceRepositoryClientError.h"
#include "distribution/SourceRepositoryConfigurationValidator.h"
#include "networking/PolicyGate.h"
#include "packaging/RepositoryIndexError.h"
#include "packaging/RepositoryIndexValidator.h"
#include "platform/JSONDecoding.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Headroom added to the Base64 size for the JSON envelope that wraps a signed index.
constexpr std::int64_t envelopeAllowance = 65'536;

// Base64 turns each started group of 3 bytes into 4 characters, so the limit is 4 × ceil(n / 3)
// plus the allowance. For n = 10, groups = 4 and the limit is 16 + 65,536 = 65,552.
std::int64_t signedLimitFor(std::int64_t maximumIndexBytes) {
    if (maximumIndexBytes < 1) throw std::invalid_argument("the index limit must be at least 1 byte");
    const std::int64_t groups = maximumIndexBytes / 3 + (maximumIndexBytes % 3 != 0 ? 1 : 0);
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // Dividing before comparing keeps the overflow test itself from overflowing.
    if (groups > (largest - envelopeAllowance) / 4) {
        throw std::invalid_argument("the signed index limit would not fit in 64 bits");
    }
    return 4 * groups + envelopeAllowance;
}

/// The host as written, for the error, when it is missing or outside the domains.
void requireAllowedHost(const URL& url, const std::set<std::string>& allowedDomains) {
    const std::optional<std::string>& host = url.host();
    // The host is lower-cased before the domain check, so letter case in the URL never decides. A
    // URL with no host fails and is reported without host text.
    if (!host || !PolicyGate::isHost(text::lowercase(*host), allowedDomains)) {
        throw SourceRepositoryClientError::domainNotAllowed(host.value_or(""));
    }
}

void validate(const SourceRepositoryConfiguration& configuration) {
    SourceRepositoryConfigurationValidator().validate(configuration);
}

// A RepositoryIndexError from the decoder is rethrown unchanged. Any other Error is folded into
// invalidIndex, so callers see one kind for malformed JSON.
SourceRepositoryIndex decodeIndex(std::string_view bytes) {
    try {
        return decodeJSON(bytes, SourceRepositoryIndex::fromJSON);
    } catch (const RepositoryIndexError&) {
        throw;
    } catch (const Error&) {
        throw SourceRepositoryClientError::invalidIndex();
    }
}

}  // namespace

// The signed limit is computed here, so a bad maximumIndexBytes throws before the client exists.
// The transport, stores and clock are held as raw pointers and not owned.
SourceRepositoryClient::SourceRepositoryClient(HTTPTransport& transport, std::int64_t maximumIndexBytes,
                                               ArchivedSourcePackageLoader packageLoader,
                                               RepositoryFreshnessChecking& freshnessStore,
                                               TrustedRepositoryKeyProviding& repositoryKeyStore, const Clock& clock)
    : transport_(&transport),
      indexLoaderMaximumBytes_(maximumIndexBytes),
      signedIndexResponseLimit_(signedLimitFor(maximumIndexBytes)),
      packageLoader_(std::move(packageLoader)),
      freshnessStore_(&freshnessStore),
      repositoryKeyStore_(&repositoryKeyStore),
      clock_(&clock) {}

Bytes SourceRepositoryClient::fetchData(const URL& url, const char* accept, std::int64_t maximumBytes,
                                        const std::set<std::string>& allowedDomains) const {
    URLRequest request(url);
    request.method = HTTPMethod::get;
    // Ignoring caches makes each call reach the server, so a cached index or package is not
    // reused.
    request.cachePolicy = SourceCachePolicy::reloadIgnoringCache;
    request.timeoutInterval = requestTimeoutSeconds;
    request.headerFields = {{"Accept", accept}, {"User-Agent", "Tessarine/1 SourceRepository"}};
    // Redirects may only lead to a host within the same allowed domains. The byte limit is also
    // handed to the transport.
    TransportResponse response =
        transport_->send(request, RedirectPolicy::sameAllowedDomain, allowedDomains, maximumBytes, CancellationToken());
    // Only exactly 200 counts as success. Any other status, including other 2xx codes, throws with
    // the status kept.
    if (response.response.statusCode != 200) {
        throw SourceRepositoryClientError::unexpectedHTTPStatus(response.response.statusCode);
    }
    const auto length = static_cast<std::int64_t>(response.body.size());
    // Checked again here, so the limit holds whatever the transport does with it.
    if (length > maximumBytes) throw SourceRepositoryClientError::responseTooLarge(length, maximumBytes);
    return std::move(response.body);
}

SourceRepositoryIndex SourceRepositoryClient::fetchIndex(const SourceRepositoryConfiguration& configuration) const {
    validate(configuration);
    // A signed policy gets the larger response limit because its body is the Base64 envelope, not
    // the index.
    const auto* signedPolicy = std::get_if<SourceRepositoryConfiguration::Signed>(&configuration.trustPolicy);
    Bytes body = fetchData(configuration.indexURL, "application/json",
                           signedPolicy ? signedIndexResponseLimit_ : indexLoaderMaximumBytes_,
                           configuration.allowedDomains);
    Bytes indexBytes;
    if (signedPolicy) {
        std::optional<SignedRepositoryIndexEnvelope> envelope;
        try {
            // Any failure to decode the envelope is reported as a signature error rather than an
            // index error.
            envelope = decodeJSON(body, SignedRepositoryIndexEnvelope::fromJSON);
        } catch (const Error&) {
            throw RepositorySignatureError::invalidEnvelope();
        }
        // The verifier returns the signed index bytes, held to the plain index limit. Only those
        // bytes go on, never the envelope.
        indexBytes = RepositoryIndexSignatureVerifier(*repositoryKeyStore_)
                         .verify(*envelope, configuration.id, signedPolicy->requiredKeyID, indexLoaderMaximumBytes_);
    } else {
        const auto length = static_cast<std::int64_t>(body.size());
        // Without a signature, the response limit and the index limit are the same value.
        if (length > indexLoaderMaximumBytes_) {
            throw SourceRepositoryClientError::responseTooLarge(length, indexLoaderMaximumBytes_);
        }
        indexBytes = std::move(body);
    }

    SourceRepositoryIndex index = decodeIndex(indexBytes);
    RepositoryIndexValidator(5000).validate(index);
    // Every package host must be allowed at index time, so one bad entry rejects the whole index.
    for (const auto& entry : index.entries) requireAllowedHost(entry.packageURL, configuration.allowedDomains);

    // Freshness is reached only after every other check has passed. It uses the index's own
    // timestamp, the SHA-256 of the inner index bytes and the clock's current time.
    freshnessStore_->validateAndRecord(configuration.id, index.generatedAt.secondsSinceReference(),
                                       sha256Hex(indexBytes), clock_->now().secondsSinceReference());
    return index;
}

SourcePackage SourceRepositoryClient::downloadPackage(const SourceRepositoryEntry& entry,
                                                      const SourceRepositoryConfiguration& configuration) const {
    validate(configuration);
    // The entry is checked through the index validator by wrapping it alone in an index stamped
    // now. Its first field is 2 when the entry carries a summary, else 1.
    SourceRepositoryIndex single{entry.summary ? 2 : 1, clock_->now(), {entry}};
    RepositoryIndexValidator(1).validate(single);
    requireAllowedHost(entry.packageURL, configuration.allowedDomains);

    // The archive limit is the loader's own, so the download and the loading agree on size.
    const Bytes archive = fetchData(entry.packageURL, "application/zip, application/octet-stream",
                                    packageLoader_.maximumArchiveBytes(), configuration.allowedDomains);
    SourcePackage package = packageLoader_.loadData(archive);
    const SourceManifest& manifest = package.manifest;
    // Mismatches are checked in a fixed order: identity, version, declared hash, signing key,
    // summary, then payload hash. The first one found is thrown.
    if (manifest.id != entry.sourceID) throw SourceRepositoryClientError::packageIdentityMismatch();
    if (manifest.version != entry.version) throw SourceRepositoryClientError::packageVersionMismatch();
    // Only the manifest's hash is lower-cased; the entry's hash is compared as stored.
    if (text::asciiLowercase(manifest.integrityHash) != entry.integrityHash) {
        throw SourceRepositoryClientError::packageHashMismatch();
    }
    if (manifest.signingIdentity.keyID != entry.signingKeyID) {
        throw SourceRepositoryClientError::packageSigningKeyMismatch();
    }
    if (entry.summary && !entry.summary->matches(manifest)) throw SourceRepositoryClientError::packageSummaryMismatch();
    // The manifest's hash could be a claim the payload does not back.
    if (sha256Hex(package.payload) != entry.integrityHash) throw SourceRepositoryClientError::payloadIntegrityMismatch();
    return package;
}

Bytes SourceRepositoryClient::downloadIcon(const URL& url, const SourceRepositoryConfiguration& configuration) const {
    validate(configuration);
    // The host is checked before any request, so a URL outside the domains never reaches the
    // transport.
    requireAllowedHost(url, configuration.allowedDomains);
    return fetchData(url, "image/png, image/jpeg, image/*", maximumIconBytes, configuration.allowedDomains);
}

}  // namespace karvel
