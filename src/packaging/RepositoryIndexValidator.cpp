/*
 * Checks a decoded repository index in one pass and throws at the first broken rule. Schema
 * version and entry count come first. Then each entry is checked in order: uniqueness, identifier,
 * package URL, hash, signing key and summary. A summary must be present on schema 2 and absent on
 * schema 1. It is checked by building a SourceManifest from it and its entry, then running the
 * manifest structure rules; a failure there is wrapped as invalidSummary. Key ids are tracked
 * across entries so that one id cannot name two different public keys.
 */
#include "packaging/RepositoryIndexValidator.h"

#include <cassert>
#include <map>
#include <set>

#include "contract/AppConfiguration.h"
#include "contract/ManifestValidator.h"
#include "contract/SourceDomainPolicy.h"
#include "packaging/SourceIdentifierRule.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "packaging/TrustedSigningKeyStoreError.h"
#include "platform/Crypto.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using Kind = RepositoryIndexError::Kind;

void validatePackageURL(const URL& url) {
    const std::string& text = url.text();
    if (url.scheme().empty() || text::asciiLowercase(url.scheme()) != "https") {
        throw RepositoryIndexError::withText(Kind::insecurePackageURL, text);
    }
    if (!url.host() || url.host()->empty()) {
        throw RepositoryIndexError::withText(Kind::insecurePackageURL, text);
    }
    if (url.userInfo() || url.fragment()) {
        throw RepositoryIndexError::withText(Kind::insecurePackageURL, text);
    }
    if (!SourceDomainPolicy::isValidDeclaredDomain(text::lowercase(*url.host()))) {
        throw RepositoryIndexError::withText(Kind::invalidPackageDomain, text);
    }
}

}  // namespace

RepositoryIndexValidator::RepositoryIndexValidator(std::int64_t maximumEntries)
    : maximumEntries_(maximumEntries) {
    // assert is compiled out under NDEBUG, so release builds do not check this.
    assert(maximumEntries >= 1 && "callers pass a positive constant");
}

void RepositoryIndexValidator::validate(const SourceRepositoryIndex& index) const {
    if (index.schemaVersion != 1 && index.schemaVersion != 2) {
        throw RepositoryIndexError::unsupportedSchema(index.schemaVersion);
    }
    // The size is cast to signed 64-bit to compare with maximumEntries_. The count is checked
    // before any entry is read, so an oversized index costs no per-entry work.
    if (static_cast<std::int64_t>(index.entries.size()) > maximumEntries_) {
        throw RepositoryIndexError::tooManyEntries(maximumEntries_);
    }
    std::set<std::string> seenVersions;
    std::map<std::string, const Bytes*> keysByID;
    for (const auto& entry : index.entries) {
        const std::string& sourceID = entry.sourceID;
        if (!seenVersions.insert(sourceID + "@" + entry.version.description()).second) {
            throw RepositoryIndexError::duplicateSourceVersion(sourceID, entry.version);
        }
        if (sourceID.size() > maximumSourceIdentifierBytes ||
            !matchesSourceIdentifierPattern(sourceID)) {
            throw RepositoryIndexError::withText(Kind::invalidSourceID, sourceID);
        }
        validatePackageURL(entry.packageURL);
        if (!isLowerHexSHA256(entry.integrityHash)) {
            throw RepositoryIndexError::withText(Kind::invalidIntegrityHash, sourceID);
        }
        // A key id that is present but malformed is also reported as missingSigningKeyID, carrying
        // the source id rather than the key id.
        if (!TrustedSigningKeyPolicy::isValidKeyID(entry.signingKeyID)) {
            throw RepositoryIndexError::withText(Kind::missingSigningKeyID, sourceID);
        }
        // The public key is optional. Without one, the entry only names its key id and takes no
        // part in conflict detection.
        if (entry.signingPublicKey) {
            try {
                TrustedSigningKeyPolicy::validate({entry.signingKeyID, *entry.signingPublicKey});
            } catch (const TrustedSigningKeyStoreError&) {
                throw RepositoryIndexError::withText(Kind::invalidSigningPublicKey, sourceID);
            }
            // Stores a pointer into the index, which stays valid for this call. The first entry to
            // name a key id fixes its bytes, and a later entry with the same id and equal bytes
            // passes. The conflict error carries the key id, not the source id.
            auto [known, inserted] = keysByID.emplace(entry.signingKeyID, &*entry.signingPublicKey);
            if (!inserted && *known->second != *entry.signingPublicKey) {
                throw RepositoryIndexError::withText(Kind::conflictingSigningPublicKey,
                                                     entry.signingKeyID);
            }
        }
        // Whether a summary may appear depends on the schema: schema 2 requires one and schema 1
        // forbids one.
        if (!entry.summary) {
            if (index.schemaVersion == 2) {
                throw RepositoryIndexError::withText(Kind::missingSummary, sourceID);
            }
            continue;
        }
        if (index.schemaVersion == 1) {
            throw RepositoryIndexError::withText(Kind::unexpectedSummary, sourceID);
        }
        // Native sources cannot be listed through a summary; the error records native as the
        // refused implementation.
        if (entry.summary->implementation == SourceImplementation::native) {
            throw RepositoryIndexError::unsupportedExternalImplementation(sourceID,
                                                                          SourceImplementation::native);
        }
        validateSummary(*entry.summary, entry);
    }
}

void RepositoryIndexValidator::validateSummary(const SourceRepositorySummary& summary,
                                               const SourceRepositoryEntry& entry) const {
    // Copies the summary fields, plus the entry's id, version and hash, into a manifest with
    // manifestVersion 1. The same structure rules as for a full manifest then apply.
    SourceManifest manifest;
    manifest.manifestVersion = 1;
    manifest.id = entry.sourceID;
    manifest.name = summary.name;
    manifest.developer = summary.developer;
    manifest.version = entry.version;
    manifest.apiVersion = summary.apiVersion;
    manifest.minAppVersion = summary.minAppVersion;
    manifest.languages = summary.languages;
    manifest.content = summary.content;
    manifest.allowedDomains = summary.allowedDomains;
    manifest.capabilities = summary.capabilities;
    manifest.implementation = summary.implementation;
    manifest.homepageURL = summary.homepageURL;
    manifest.sourceURL = summary.sourceURL;
    manifest.universalLink = summary.universalLink;
    manifest.integrityHash = entry.integrityHash;
    // An index summary carries no signature of its own; the placeholder always
    // passes, so only the key id and algorithm are tested.
    manifest.signingIdentity = {entry.signingKeyID, "Ed25519", "repository-summary"};
    // Only the manifest-version range is read by the structure rules.
    const ManifestValidator validator({.manifestVersions = app::manifestVersions,
                                       .apiVersion = summary.apiVersion,
                                       .appVersion = summary.minAppVersion});
    // Only the structure rules run. A caught error becomes the cause of invalidSummary under the
    // entry's source id.
    try {
        validator.validateStructure(manifest);
    } catch (const ManifestValidationError& error) {
        throw RepositoryIndexError::invalidSummary(entry.sourceID, error);
    }
}

}  // namespace karvel
