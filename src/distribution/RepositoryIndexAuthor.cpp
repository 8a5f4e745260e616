/*
 * Builds signed repository indexes from verified source packages. listing checks the URLs and the
 * publisher key, verifies the package with a verifier that trusts only that key, and turns the
 * manifest into an entry. signedIndex wraps that single entry in a new schema-2 index.
 * updatedSignedIndex first verifies the existing envelope with the key derived from the private
 * key, decodes and validates it, and picks a later generation time. It then refuses a duplicate
 * source version and inserts the entry in sorted order. Both paths end in signIndex, which
 * validates the whole index before signing its encoded bytes.
 */
#include "distribution/RepositoryIndexAuthor.h"

#include <algorithm>
#include <cmath>

#include "contract/AppConfiguration.h"
#include "contract/ManifestValidator.h"
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/RepositoryIndexAuthoringError.h"
#include "distribution/RepositoryIndexSignatureVerifier.h"
#include "distribution/RepositoryIndexSigner.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/RepositoryIndexValidator.h"
#include "packaging/SourcePackageVerifier.h"
#include "packaging/SourceRepositoryIndex.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "platform/JSONDecoding.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Index dates carry no fraction: the largest whole second not after the time.
Date wholeSeconds(Date date) { return Date{std::floor(date.secondsSince1970)}; }

// Where the app downloads from: https with a host, and neither credentials nor
// a fragment; a query is allowed.
bool isListableURL(const URL& url) {
    // The scheme is lowercased before comparing, so "HTTPS" passes. The host must be present and
    // not empty.
    return text::asciiLowercase(url.scheme()) == "https" && url.host() && !url.host()->empty() &&
           !url.userInfo() && !url.fragment();
}

// Orders entries by sourceID and then by version. For example, "alpha" at any version sorts before
// "beta".
bool listedBefore(const SourceRepositoryEntry& a, const SourceRepositoryEntry& b) {
    // Byte order, which is text order for the lower-case ASCII identifiers an index admits.
    if (int order = a.sourceID.compare(b.sourceID); order != 0) return order < 0;
    return a.version < b.version;
}

SignedRepositoryIndexEnvelope signIndex(const SourceRepositoryIndex& index, const std::string& repositoryID,
                                        const std::string& repositoryKeyID,
                                        std::string_view repositoryPrivateKey) {
    // Validating here means no index that breaks the index rules is ever signed. For example, an
    // existing index of 5,000 entries passes the first check in updatedSignedIndex, but fails here
    // at 5,001 entries.
    RepositoryIndexValidator(RepositoryIndexAuthor::maximumEntries).validate(index);
    return RepositoryIndexSigner().sign(index.encoded(), repositoryID, repositoryKeyID, repositoryPrivateKey);
}

}  // namespace

SourceRepositoryEntry RepositoryIndexAuthor::listing(const SourcePackage& package, const URL& packageURL,
                                                     const Bytes& publisherPublicKey, Date publishedAt,
                                                     const std::optional<URL>& iconURL,
                                                     std::optional<bool> recommended) const {
    // Both URLs are checked before any key or package work, so a bad URL is reported whatever the
    // state of the package.
    if (!isListableURL(packageURL)) throw RepositoryIndexAuthoringError::invalidPackageURL();
    if (iconURL && !isListableURL(*iconURL)) throw RepositoryIndexAuthoringError::invalidIconURL();

    const SourceManifest& manifest = package.manifest;
    const TrustedSigningKey publisherKey(manifest.signingIdentity.keyID, publisherPublicKey);
    try {
        // Any failure of the key policy collapses into invalidPublisherKey.
        TrustedSigningKeyPolicy::validate(publisherKey);
    } catch (const Error&) {
        throw RepositoryIndexAuthoringError::invalidPublisherKey();
    }
    // A verifier of its own for this one package: manifest version 1 only, and
    // no key trusted but the publisher key given with it.
    InMemoryTrustedSigningKeyStore publisherKeys({publisherKey});
    const SourcePackageVerifier verifier(ManifestValidator({.manifestVersions = app::manifestVersions,
                                                            .apiVersion = supportedAPIVersion,
                                                            .appVersion = appVersion}),
                                         publisherKeys);
    try {
        // Every verification error, whatever its kind, is reported only as
        // packageVerificationFailed.
        verifier.verify(package);
    } catch (const Error&) {
        throw RepositoryIndexAuthoringError::packageVerificationFailed();
    }

    SourceRepositoryEntry entry;
    entry.sourceID = manifest.id;
    entry.version = manifest.version;
    entry.packageURL = packageURL;
    entry.integrityHash = manifest.integrityHash;
    entry.signingKeyID = manifest.signingIdentity.keyID;
    entry.signingPublicKey = publisherPublicKey;
    // Whole seconds, for the same reason generatedAt is truncated.
    entry.publishedAt = wholeSeconds(publishedAt);
    entry.summary = SourceRepositorySummary(manifest, iconURL, recommended);
    return entry;
}

SignedRepositoryIndexEnvelope RepositoryIndexAuthor::signedIndex(
    const SourcePackage& package, const URL& packageURL, const Bytes& publisherPublicKey,
    const std::string& repositoryID, const std::string& repositoryKeyID, std::string_view repositoryPrivateKey,
    Date generatedAt, Date publishedAt, const std::optional<URL>& iconURL,
    std::optional<bool> recommended) const {
    SourceRepositoryIndex index;
    // New indexes are always schema 2; updatedSignedIndex accepts only schema-2 indexes as input.
    index.schemaVersion = 2;
    index.generatedAt = wholeSeconds(generatedAt);
    index.entries.push_back(listing(package, packageURL, publisherPublicKey, publishedAt, iconURL, recommended));
    return signIndex(index, repositoryID, repositoryKeyID, repositoryPrivateKey);
}

SignedRepositoryIndexEnvelope RepositoryIndexAuthor::updatedSignedIndex(
    const SignedRepositoryIndexEnvelope& existingEnvelope, const RepositoryPackagePublication& publication,
    const std::string& repositoryID, const std::string& repositoryKeyID, std::string_view repositoryPrivateKey,
    std::optional<Date> generatedAt) const {
    // The existing index must carry this repository's own signature: same
    // identifier, same key identifier, the key of this private key.
    const Bytes repositoryPublicKey = RepositoryIndexSigner().publicKey(repositoryPrivateKey);
    // A store holding only the derived key means the existing envelope verifies only if this
    // private key signed it under repositoryKeyID. Failures of verify propagate as thrown, not as
    // authoring errors.
    InMemoryTrustedRepositoryKeyStore repositoryKeys({TrustedRepositoryKey(repositoryKeyID, repositoryPublicKey)});
    const Bytes payload = RepositoryIndexSignatureVerifier(repositoryKeys)
                              .verify(existingEnvelope, repositoryID, repositoryKeyID, maximumExistingPayloadBytes);

    SourceRepositoryIndex index;
    try {
        // Decoding and validation errors alike become invalidExistingIndex.
        index = decodeJSON(payload, [](const JSONField& root) { return SourceRepositoryIndex::fromJSON(root); });
        RepositoryIndexValidator(maximumEntries).validate(index);
    } catch (const Error&) {
        throw RepositoryIndexAuthoringError::invalidExistingIndex();
    }
    // Checked after validation, so a schema-1 index that validates still gets this more specific
    // error.
    if (index.schemaVersion != 2) throw RepositoryIndexAuthoringError::existingIndexRequiresSchema2();

    Date effective;
    if (generatedAt) {
        effective = wholeSeconds(*generatedAt);
    } else {
        // Never earlier than one second after the existing index, so a clock
        // that lags behind the last run still yields a newer index.
        effective = std::max(wholeSeconds(clock_->now()), Date{index.generatedAt.secondsSince1970 + 1});
    }
    // Only an explicit generatedAt can fail here. For example, with an existing index at 1000, a
    // given 1000.9 truncates to 1000, which is not later.
    if (!(effective > index.generatedAt)) throw RepositoryIndexAuthoringError::generatedAtMustIncrease();

    SourceRepositoryEntry entry = listing(publication.package, publication.packageURL,
                                          publication.publisherPublicKey, publication.publishedAt,
                                          publication.iconURL, publication.recommended);
    // The listing is built before this check, so an invalid package or URL is reported ahead of a
    // duplicate.
    for (const auto& existing : index.entries) {
        if (existing.sourceID == entry.sourceID && existing.version == entry.version) {
            throw RepositoryIndexAuthoringError::sourceVersionAlreadyPublished(entry.sourceID, entry.version);
        }
    }
    index.entries.push_back(std::move(entry));
    // The stable sort keeps the existing relative order of entries that compare equal, and moves
    // the new entry to its sorted position.
    std::stable_sort(index.entries.begin(), index.entries.end(), listedBefore);
    index.generatedAt = wholeSeconds(effective);
    return signIndex(index, repositoryID, repositoryKeyID, repositoryPrivateKey);
}

}  // namespace karvel
