#pragma once

#include <memory>
#include <vector>

#include "composition/ExternalSourceInstalling.h"
#include "distribution/SourceRepositoryServing.h"
#include "distribution/SourceUpdateCandidate.h"

namespace karvel {

/// Keeps installed external sources up to date from one repository: lists the
/// updates its verified index offers, and installs a chosen one, asking for
/// approval when the publisher key changed. Every collaborator's error passes
/// through unchanged.
class SourceUpdateCoordinator {
public:
    /// `repositoryClient` must outlive the coordinator.
    SourceUpdateCoordinator(const SourceRepositoryServing& repositoryClient,
                            std::shared_ptr<ExternalSourceInstalling> sourceCoordinator);

    /// The index is fetched and checked before the installed sources are read.
    std::vector<SourceUpdateCandidate> checkForUpdates(const SourceRepositoryConfiguration& configuration) const;

    /// Refuses an unapproved key change before anything is downloaded; the
    /// approval goes to the installer unchanged, which checks the key again
    /// against the package actually installed.
    LoadedExternalSource downloadAndInstall(const SourceUpdateCandidate& candidate,
                                            const SourceRepositoryConfiguration& configuration,
                                            bool approvingSigningKeyChange,
                                            const std::shared_ptr<DeclarativeContextProviding>& contextProvider) const;

private:
    const SourceRepositoryServing* repositoryClient_;
    std::shared_ptr<ExternalSourceInstalling> sourceCoordinator_;
};

}  // namespace karvel
