/*
 * Lists the updates that one repository offers for the registered sources and installs a chosen
 * one. `checkForUpdates` fetches the index before reading the installed sources, then hands both
 * to the planner. `downloadAndInstall` refuses an unapproved signing key change before anything is
 * downloaded.
 */
#include "composition/SourceUpdateCoordinator.h"

#include <cassert>

#include "composition/InstalledSourceReferences.h"
#include "composition/SourceUpdateCoordinatorError.h"
#include "distribution/SourceUpdatePlanner.h"

namespace karvel {

SourceUpdateCoordinator::SourceUpdateCoordinator(const SourceRepositoryServing& repositoryClient,
                                                 std::shared_ptr<ExternalSourceInstalling> sourceCoordinator)
    : repositoryClient_(&repositoryClient), sourceCoordinator_(std::move(sourceCoordinator)) {
    // The installer is required: both methods dereference it without a check.
    assert(sourceCoordinator_);
}

std::vector<SourceUpdateCandidate> SourceUpdateCoordinator::checkForUpdates(
    const SourceRepositoryConfiguration& configuration) const {
    const SourceRepositoryIndex index = repositoryClient_->fetchIndex(configuration);
    return SourceUpdatePlanner().candidates(installedSourceReferences(sourceCoordinator_->registeredSources()), index);
}

LoadedExternalSource SourceUpdateCoordinator::downloadAndInstall(
    const SourceUpdateCandidate& candidate, const SourceRepositoryConfiguration& configuration,
    bool approvingSigningKeyChange, const std::shared_ptr<DeclarativeContextProviding>& contextProvider) const {
    using Explicit = SourceUpdateTrustRequirement::ExplicitSigningKeyTrust;
    // Only the explicit key trust requirement demands approval. Any other requirement proceeds to
    // download whatever the flag says.
    if (const auto* change = std::get_if<Explicit>(&candidate.trustRequirement.value);
        change && !approvingSigningKeyChange) {
        throw SourceUpdateCoordinatorError::signingKeyChangeRequiresApproval(change->previous, change->proposed);
    }
    // The approval is passed to the installer unchanged, so an approved change is checked again
    // there.
    const SourcePackage package = repositoryClient_->downloadPackage(candidate.repositoryEntry, configuration);
    return sourceCoordinator_->installAndLoad(package, approvingSigningKeyChange, contextProvider);
}

}  // namespace karvel
