#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "composition/RepositoryPublisherTrustRegistry.h"
#include "distribution/RepositoryTrustCoordinator.h"
#include "packaging/TrustedSigningKeyProviding.h"

namespace karvel {

/// Withdraws the user's trust in a repository completely: its own trust, then
/// the publisher keys only it vouched for that no installed source needs, then
/// its claims. Undoes nothing when a step fails; calling again finishes an
/// interrupted revocation.
class RepositoryRevocationCoordinator {
public:
    /// The identifiers of the publisher keys installed sources are signed with.
    using InstalledSigningKeyIDs = std::function<std::set<std::string>()>;

    RepositoryRevocationCoordinator(RepositoryTrustCoordinator repositoryTrust,
                                    std::shared_ptr<TrustedSigningKeyManaging> publisherKeyStore,
                                    std::shared_ptr<RepositoryPublisherTrustRegistry> publisherTrustRegistry,
                                    InstalledSigningKeyIDs installedSigningKeyIDs);

    /// Throws the error of the first step that fails, unchanged.
    void revoke(const std::string& repositoryID, bool userConfirmed) const;

private:
    RepositoryTrustCoordinator repositoryTrust_;
    std::shared_ptr<TrustedSigningKeyManaging> publisherKeyStore_;
    std::shared_ptr<RepositoryPublisherTrustRegistry> publisherTrustRegistry_;
    InstalledSigningKeyIDs installedSigningKeyIDs_;
};

}  // namespace karvel
