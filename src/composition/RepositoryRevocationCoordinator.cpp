/*
 * Revokes the repository's own trust first. Then, for each claim the repository made, it removes
 * the publisher key when no installed source uses it and no other repository holds the same claim.
 * Finally it drops the repository's claims.
 */
#include "composition/RepositoryRevocationCoordinator.h"

#include <cassert>

namespace karvel {

RepositoryRevocationCoordinator::RepositoryRevocationCoordinator(
    RepositoryTrustCoordinator repositoryTrust, std::shared_ptr<TrustedSigningKeyManaging> publisherKeyStore,
    std::shared_ptr<RepositoryPublisherTrustRegistry> publisherTrustRegistry,
    InstalledSigningKeyIDs installedSigningKeyIDs)
    : repositoryTrust_(repositoryTrust),
      publisherKeyStore_(std::move(publisherKeyStore)),
      publisherTrustRegistry_(std::move(publisherTrustRegistry)),
      installedSigningKeyIDs_(std::move(installedSigningKeyIDs)) {
    assert(publisherKeyStore_ && publisherTrustRegistry_ && installedSigningKeyIDs_);
}

void RepositoryRevocationCoordinator::revoke(const std::string& repositoryID, bool userConfirmed) const {
    // Confirmation takes effect here: without it nothing below runs.
    repositoryTrust_.revoke(repositoryID, userConfirmed);
    // The claims are read before any are removed, because both the vouching check and the key
    // removal depend on them.
    const auto claims = publisherTrustRegistry_->claims(repositoryID);
    const std::set<std::string> installed = installedSigningKeyIDs_();
    for (const auto& claim : claims) {
        if (installed.contains(claim.keyID)) continue;
        // The revoked repository's own claims are still recorded at this point.
        std::set<std::string> vouching = publisherTrustRegistry_->repositoriesVouching(claim);
        vouching.erase(repositoryID);
        // If repositories A and B both hold claim k and A is revoked, vouching is {B} after
        // erasing A, so k is kept; had only A held it, k would be removed.
        if (!vouching.empty()) continue;
        publisherKeyStore_->remove(claim.keyID);
    }
    // The claims are removed last, so an interruption before this leaves them recorded and a
    // repeated call sees the same claims again.
    publisherTrustRegistry_->removeClaims(repositoryID);
}

}  // namespace karvel
