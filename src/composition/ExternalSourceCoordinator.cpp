/*
 * Carries out each external-source operation by calling the installer, the admission factory and
 * the registry in a set order. Installation first builds a throwaway source to admit the package,
 * then installs it, reads the installed package back and builds the running source from that
 * before registering it. Loading and health checks consult the registry record and refuse sources
 * that are switched off or no longer the active version. Health runs go through a native image
 * probe, and each report is stored in the registry.
 */
#include "composition/ExternalSourceCoordinator.h"

#include <cassert>

#include "composition/NativeSourceImageProbe.h"
#include "composition/SourceRegistryError.h"
#include "contract/SourceError.h"
#include "health/SourceHealthRunner.h"
#include "packaging/SourceInstallationError.h"

namespace karvel {

ExternalSourceCoordinator::ExternalSourceCoordinator(std::shared_ptr<SourcePackageInstaller> installer,
                                                     ExternalSourceFactory factory,
                                                     std::shared_ptr<SourceRegistryServing> registry,
                                                     const Clock& clock)
    : installer_(std::move(installer)), factory_(std::move(factory)), registry_(std::move(registry)),
      clock_(&clock) {
    // Only the shared collaborators are checked, and only in builds where assert is active; the
    // clock arrives as a reference.
    assert(installer_ != nullptr && registry_ != nullptr);
}

LoadedExternalSource ExternalSourceCoordinator::installAndLoad(
    const SourcePackage& package, bool allowSigningKeyChange,
    const std::shared_ptr<DeclarativeContextProviding>& contextProvider) {
    // Only the refusal matters here: a package that cannot run is never installed.
    factory_.makeSource(package, contextProvider);
    // allowSigningKeyChange is passed to the installer unchanged.
    const InstalledSourceState state = installer_->install(package, allowSigningKeyChange);
    // The source is built from the package as read back after installation, not from the argument,
    // so it runs what was actually installed.
    const auto installed = installer_->currentPackage(state.sourceID);
    // An install that returns but leaves no readable current package is reported as
    // installationFailed.
    if (!installed) throw SourceInstallationError::installationFailed();
    auto source = factory_.makeSource(*installed, contextProvider);
    // Registration comes last, so a factory failure on the read-back package leaves it installed
    // but unregistered.
    registry_->registerSource(installed->manifest);
    return LoadedExternalSource{state, std::move(source), installed->icon};
}

std::shared_ptr<MangaSource> ExternalSourceCoordinator::preview(
    const SourcePackage& package, const std::shared_ptr<DeclarativeContextProviding>& contextProvider) {
    return factory_.makeSource(package, contextProvider);
}

std::optional<LoadedExternalSource> ExternalSourceCoordinator::loadCurrent(
    const std::string& sourceID, const std::shared_ptr<DeclarativeContextProviding>& contextProvider) {
    const auto current = installer_->currentPackage(sourceID);
    if (!current) return std::nullopt;
    // A missing record is not an error, since the source is registered below; only an existing
    // record that is switched off refuses the load.
    if (const auto record = registry_->source(sourceID); record && !record->isEnabled) {
        throw SourceError::sourceDisabled();
    }
    auto source = factory_.makeSource(*current, contextProvider);
    registry_->registerSource(current->manifest);
    // The state is rebuilt from the installed manifest's version rather than taken from a stored
    // install result.
    return LoadedExternalSource{InstalledSourceState{sourceID, current->manifest.version}, std::move(source),
                                current->icon};
}

RegisteredSource ExternalSourceCoordinator::setEnabled(bool isEnabled, const std::string& sourceID) {
    return registry_->setEnabled(isEnabled, sourceID);
}

void ExternalSourceCoordinator::uninstall(const std::string& sourceID) {
    // Files are removed first; if that throws, the registry record remains.
    installer_->uninstall(sourceID);
    registry_->remove(sourceID);
}

std::vector<RegisteredSource> ExternalSourceCoordinator::registeredSources() { return registry_->allSources(); }

SourceHealthReport ExternalSourceCoordinator::runHealthCheck(const LoadedExternalSource& loaded,
                                                             const std::string& query,
                                                             std::shared_ptr<const SourceImagePipeline> imagePipeline) {
    const auto record = registry_->source(loaded.state.sourceID);
    if (!record) throw SourceRegistryError::sourceNotRegistered(loaded.state.sourceID);
    if (!record->isEnabled) throw SourceError::sourceDisabled();
    // A source loaded before an update fails here rather than filing a report against a different
    // version.
    if (record->activeVersion != loaded.state.activeVersion) throw SourceRegistryError::healthReportMismatch();

    NativeSourceImageProbe probe(loaded.source, std::move(imagePipeline));
    const SourceHealthReport report = SourceHealthRunner(*clock_).run(*loaded.source, query, probe);
    // Recorded only after the run returns; a run that throws records nothing.
    registry_->recordHealth(report);
    return report;
}

}  // namespace karvel
