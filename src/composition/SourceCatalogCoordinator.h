#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composition/ExternalSourceInstalling.h"
#include "composition/RepositoryPublisherTrustRegistry.h"
#include "composition/SourceCatalogItem.h"
#include "contract/SemanticVersion.h"
#include "distribution/SourceRepositoryServing.h"
#include "packaging/TrustedSigningKeyProviding.h"
#include "platform/Text.h"

namespace karvel {

/// What the app shows when the user browses one repository: an item per source
/// (its newest entry and whether this app can run it), the updates for
/// installed sources, icons, packages and installation. Before it builds any
/// item it reconciles the publisher keys the index vouches for with the key
/// store and records the vouching as claims. Keeps no state of its own.
class SourceCatalogCoordinator {
public:
    struct Configuration {
        SemanticVersion supportedAPIVersion;
        SemanticVersion appVersion;
        /// The user's locale for ordering names, as an ICU identifier; root when empty.
        std::string locale;
    };

    /// Without a key store there is no key reconciliation and no key check at
    /// installation; without a registry no claims are recorded.
    /// `repositoryClient` must outlive the coordinator.
    SourceCatalogCoordinator(const SourceRepositoryServing& repositoryClient,
                             std::shared_ptr<ExternalSourceInstalling> sourceCoordinator,
                             std::shared_ptr<TrustedSigningKeyManaging> publisherKeyStore,
                             std::shared_ptr<RepositoryPublisherTrustRegistry> publisherTrustRegistry,
                             const Configuration& configuration);

    SourceCatalogSnapshot snapshot(const SourceRepositoryConfiguration& configuration) const;
    /// The items of a whole snapshot.
    std::vector<SourceCatalogItem> catalog(const SourceRepositoryConfiguration& configuration) const;
    /// The summary's icon, else the package's; a failed icon download falls
    /// back to the package.
    std::optional<Bytes> icon(const SourceCatalogItem& item, const SourceRepositoryConfiguration& configuration) const;
    SourcePackage package(const SourceCatalogItem& item, const SourceRepositoryConfiguration& configuration) const;
    LoadedExternalSource downloadAndInstall(const SourceCatalogItem& item,
                                            const SourceRepositoryConfiguration& configuration,
                                            bool approvingSigningKeyChange,
                                            const std::shared_ptr<DeclarativeContextProviding>& contextProvider) const;

    SourceCatalogCompatibility compatibility(const SourceRepositoryEntry& entry) const;

private:
    void trustVouchedSigningKeys(const SourceRepositoryIndex& index,
                                 const SourceRepositoryConfiguration& configuration) const;
    /// Whether `a` comes before `b` in catalogue order.
    bool before(const SourceCatalogItem& a, const SourceCatalogItem& b) const;

    const SourceRepositoryServing* repositoryClient_;
    std::shared_ptr<ExternalSourceInstalling> sourceCoordinator_;
    std::shared_ptr<TrustedSigningKeyManaging> publisherKeyStore_;
    std::shared_ptr<RepositoryPublisherTrustRegistry> publisherTrustRegistry_;
    SemanticVersion supportedAPIVersion_;
    SemanticVersion appVersion_;
    text::Collator collator_;
};

}  // namespace karvel
