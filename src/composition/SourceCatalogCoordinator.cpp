/*
 * Builds the browse view of one repository and serves its icons, packages and installs. `snapshot`
 * fetches the index, reconciles the signing keys it vouches for with the key store, keeps one
 * entry per source, judges each for this app, sorts by collated name and asks the update planner
 * for candidates among the registered sources. The key reconciliation runs before any item is
 * built, so an index that conflicts with the store, or that is unsigned yet vouches keys, throws
 * and yields no snapshot. `icon`, `package` and `downloadAndInstall` go through the repository
 * client; installation refuses incompatible items and, when there is a key store, keys that the
 * store does not hold.
 */
#include "composition/SourceCatalogCoordinator.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "composition/InstalledSourceReferences.h"
#include "composition/SourceCatalogError.h"
#include "contract/SourceError.h"
#include "distribution/SourceUpdatePlanner.h"
#include "packaging/TrustedSigningKeyStoreError.h"

namespace karvel {

// The repository client is kept as a raw pointer. The key store and the trust registry may be
// null. The collator is built once from the configured locale.
SourceCatalogCoordinator::SourceCatalogCoordinator(const SourceRepositoryServing& repositoryClient,
                                                   std::shared_ptr<ExternalSourceInstalling> sourceCoordinator,
                                                   std::shared_ptr<TrustedSigningKeyManaging> publisherKeyStore,
                                                   std::shared_ptr<RepositoryPublisherTrustRegistry> publisherTrustRegistry,
                                                   const Configuration& configuration)
    : repositoryClient_(&repositoryClient),
      sourceCoordinator_(std::move(sourceCoordinator)),
      publisherKeyStore_(std::move(publisherKeyStore)),
      publisherTrustRegistry_(std::move(publisherTrustRegistry)),
      supportedAPIVersion_(configuration.supportedAPIVersion),
      appVersion_(configuration.appVersion),
      collator_(configuration.locale) {
    // Only the installer is required: `snapshot` and `downloadAndInstall` dereference it without a
    // check.
    assert(sourceCoordinator_);
}

SourceCatalogSnapshot SourceCatalogCoordinator::snapshot(const SourceRepositoryConfiguration& configuration) const {
    const SourceRepositoryIndex index = repositoryClient_->fetchIndex(configuration);
    trustVouchedSigningKeys(index, configuration);

    // Views and pointers refer into `index.entries`, which lives until the function returns. The
    // map holds one slot per source identifier, in byte order of identifiers. For example, entries
    // A 1.0, A 2.0 and a second A 2.0 leave the first A 2.0.
    std::map<std::string_view, const SourceRepositoryEntry*> newest;
    for (const auto& entry : index.entries) {
        // `emplace` leaves an existing slot untouched, and `kept` then points at it, so a higher
        // version can overwrite it.
        auto [kept, inserted] = newest.emplace(entry.sourceID, &entry);
        // Of equal versions the first in index order stays.
        if (!inserted && entry.version > kept->second->version) kept->second = &entry;
    }
    SourceCatalogSnapshot snapshot;
    snapshot.items.reserve(newest.size());
    // Each item copies its entry, and compatibility is judged only for the newest entry of each
    // source.
    for (const auto& [id, entry] : newest) snapshot.items.push_back({*entry, compatibility(*entry)});
    // The items arrive in identifier order. Names that differ but collate as equal compare
    // equivalent in `before`, and `stable_sort` then keeps them in that identifier order.
    std::stable_sort(snapshot.items.begin(), snapshot.items.end(),
                     [this](const SourceCatalogItem& a, const SourceCatalogItem& b) { return before(a, b); });

    // The planner gets the whole index, not only the newest entries kept above.
    snapshot.updates =
        SourceUpdatePlanner().candidates(installedSourceReferences(sourceCoordinator_->registeredSources()), index);
    return snapshot;
}

std::vector<SourceCatalogItem> SourceCatalogCoordinator::catalog(
    const SourceRepositoryConfiguration& configuration) const {
    return snapshot(configuration).items;
}

// A name only counts when exactly one side has a summary or both names differ. A missing summary
// falls back to the source identifier. For example, a summary named "beta" against a source
// "alpha" without a summary compares "beta" with "alpha" under the collator. Equal or absent names
// fall to byte order of identifiers.
bool SourceCatalogCoordinator::before(const SourceCatalogItem& a, const SourceCatalogItem& b) const {
    const auto& aSummary = a.entry.summary;
    const auto& bSummary = b.entry.summary;
    const bool namesDiffer = aSummary.has_value() != bSummary.has_value() ||
                             (aSummary && bSummary && aSummary->name != bSummary->name);
    if (namesDiffer) {
        const std::string& aName = aSummary ? aSummary->name : a.entry.sourceID;
        const std::string& bName = bSummary ? bSummary->name : b.entry.sourceID;
        return collator_.compare(aName, bName) < 0;
    }
    return a.entry.sourceID < b.entry.sourceID;
}

// The checks run in a fixed order: metadata, API, then the upper app bound before the lower. With
// supported API 1.1.0, a summary API of 1.0.5 passes, while 1.2.0 and 2.0.0 are unsupported.
// `maxAppVersion` is inclusive: an app equal to it passes.
SourceCatalogCompatibility SourceCatalogCoordinator::compatibility(const SourceRepositoryEntry& entry) const {
    if (!entry.summary) return SourceCatalogCompatibility::legacyMetadataUnavailable();
    const SourceRepositorySummary& summary = *entry.summary;
    if (summary.apiVersion.major != supportedAPIVersion_.major || supportedAPIVersion_ < summary.apiVersion) {
        return SourceCatalogCompatibility::unsupportedAPI(summary.apiVersion, supportedAPIVersion_);
    }
    if (summary.maxAppVersion && appVersion_ > *summary.maxAppVersion) {
        return SourceCatalogCompatibility::requiresOlderApp(*summary.maxAppVersion);
    }
    if (appVersion_ < summary.minAppVersion) return SourceCatalogCompatibility::requiresNewerApp(summary.minAppVersion);
    return SourceCatalogCompatibility::compatible();
}

void SourceCatalogCoordinator::trustVouchedSigningKeys(const SourceRepositoryIndex& index,
                                                       const SourceRepositoryConfiguration& configuration) const {
    // Without a key store, not even the unsigned-repository check runs.
    if (!publisherKeyStore_) return;
    // One key per identifier, the last entry naming it giving the key, in
    // identifier order.
    std::map<std::string, TrustedSigningKey> vouched;
    for (const auto& entry : index.entries) {
        if (!entry.signingPublicKey) continue;
        vouched.insert_or_assign(entry.signingKeyID, TrustedSigningKey(entry.signingKeyID, *entry.signingPublicKey));
    }
    // An index that vouches no key passes even under the unsigned policy.
    if (vouched.empty()) return;
    if (std::holds_alternative<SourceRepositoryConfiguration::LegacyUnsigned>(configuration.trustPolicy)) {
        throw SourceCatalogError::unsignedRepositoryCannotVouchKeys(configuration.id);
    }

    // Every vouched key is checked before any is trusted, so a conflict with a stored key throws
    // with the store untouched. The pointers refer into `vouched`.
    std::vector<const TrustedSigningKey*> untrusted;
    for (const auto& [keyID, key] : vouched) {
        const auto stored = publisherKeyStore_->key(keyID);
        if (!stored) {
            untrusted.push_back(&key);
        } else if (!(*stored == key)) {
            throw SourceCatalogError::signingKeyConflict(keyID);
        }
    }

    std::vector<std::string> trustedInThisCall;
    try {
        for (const TrustedSigningKey* key : untrusted) {
            publisherKeyStore_->trust(*key, false);
            trustedInThisCall.push_back(key->keyID);
        }
        // Claims cover every vouched key, including those the store already held, in identifier
        // order.
        if (publisherTrustRegistry_) {
            std::vector<TrustedSigningKey> keys;
            keys.reserve(vouched.size());
            for (const auto& [keyID, key] : vouched) keys.push_back(key);
            publisherTrustRegistry_->addClaims(configuration.id, keys);
        }
    } catch (...) {
        // Only keys trusted by this call are taken back; a removal that fails
        // does not stop the others.
        for (const auto& keyID : trustedInThisCall) {
            try {
                publisherKeyStore_->remove(keyID);
            } catch (...) {
            }
        }
        // Rethrowing inside a new `try` lets the caught exception's type be inspected. A key store
        // `keyIDConflict` becomes a catalogue `signingKeyConflict`, and everything else propagates
        // as it was.
        try {
            throw;
        } catch (const TrustedSigningKeyStoreError& error) {
            if (error.kind() == TrustedSigningKeyStoreError::Kind::keyIDConflict) {
                throw SourceCatalogError::signingKeyConflict(error.keyID());
            }
            throw;
        }
    }
}

// With no summary or no icon URL, the package is downloaded at once.
std::optional<Bytes> SourceCatalogCoordinator::icon(const SourceCatalogItem& item,
                                                    const SourceRepositoryConfiguration& configuration) const {
    if (item.entry.summary && item.entry.summary->iconURL) {
        try {
            // Only `Error` is caught here; any other exception leaves `icon` unhandled. The
            // package download's own errors always propagate.
            return repositoryClient_->downloadIcon(*item.entry.summary->iconURL, configuration);
        } catch (const Error&) {
            // The package carries the icon too.
        }
    }
    return repositoryClient_->downloadPackage(item.entry, configuration).icon;
}

SourcePackage SourceCatalogCoordinator::package(const SourceCatalogItem& item,
                                                const SourceRepositoryConfiguration& configuration) const {
    return repositoryClient_->downloadPackage(item.entry, configuration);
}

LoadedExternalSource SourceCatalogCoordinator::downloadAndInstall(
    const SourceCatalogItem& item, const SourceRepositoryConfiguration& configuration, bool approvingSigningKeyChange,
    const std::shared_ptr<DeclarativeContextProviding>& contextProvider) const {
    const SourceRepositoryEntry& entry = item.entry;
    // Compatibility is checked first, so an incompatible item never reaches the key check or a
    // download. The API version is reported only when a summary exists.
    if (!item.compatibility.isCompatible()) {
        throw SourceError::incompatibleSource(entry.summary ? std::optional(entry.summary->apiVersion.description())
                                                            : std::nullopt);
    }
    // Presence is enough here: installation verifies the package against the key.
    if (publisherKeyStore_ && !publisherKeyStore_->key(entry.signingKeyID)) {
        throw SourceCatalogError::signingKeyNotVouched(entry.sourceID, entry.signingKeyID);
    }
    // The download happens only after both checks pass. The approval flag goes to the installer
    // unchanged.
    const SourcePackage package = repositoryClient_->downloadPackage(entry, configuration);
    return sourceCoordinator_->installAndLoad(package, approvingSigningKeyChange, contextProvider);
}

}  // namespace karvel
