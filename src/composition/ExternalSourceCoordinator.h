#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composition/ExternalSourceFactory.h"
#include "composition/ExternalSourceInstalling.h"
#include "composition/LoadedExternalSource.h"
#include "composition/SourceRegistryServing.h"
#include "health/SourceHealthReport.h"
#include "packaging/SourcePackageInstaller.h"
#include "platform/Date.h"
#include "services/SourceImagePipeline.h"

namespace karvel {

/// The host's one entry for the life of an external source: installs, previews,
/// loads, switches, uninstalls and health-checks it by driving the package
/// installer, the admission factory and the source registry in a fixed order.
/// Keeps no state of its own and undoes no earlier step when a later one fails;
/// every collaborator's error passes through unchanged.
class ExternalSourceCoordinator final : public ExternalSourceInstalling {
public:
    /// The clock times and stamps health runs; it must outlive the coordinator.
    ExternalSourceCoordinator(std::shared_ptr<SourcePackageInstaller> installer, ExternalSourceFactory factory,
                              std::shared_ptr<SourceRegistryServing> registry, const Clock& clock = systemClock());
    ExternalSourceCoordinator(std::shared_ptr<SourcePackageInstaller>, ExternalSourceFactory,
                              std::shared_ptr<SourceRegistryServing>, const Clock&&) = delete;

    /// Admits the package before anything is installed, installs it, builds the
    /// source from the package read back from disk, and registers it.
    LoadedExternalSource installAndLoad(const SourcePackage& package, bool allowSigningKeyChange,
                                        const std::shared_ptr<DeclarativeContextProviding>& contextProvider) override;
    /// A running source of the package; nothing is installed or registered.
    std::shared_ptr<MangaSource> preview(const SourcePackage& package,
                                         const std::shared_ptr<DeclarativeContextProviding>& contextProvider);
    /// The current installed version as a running source, or nullopt when the
    /// source is not installed. A switched-off source is `sourceDisabled`; an
    /// installed one without a record is registered.
    std::optional<LoadedExternalSource> loadCurrent(
        const std::string& sourceID, const std::shared_ptr<DeclarativeContextProviding>& contextProvider);
    RegisteredSource setEnabled(bool isEnabled, const std::string& sourceID);
    /// Removes the installed files, then the record.
    void uninstall(const std::string& sourceID);
    std::vector<RegisteredSource> registeredSources() override;
    /// Runs a health check of the loaded source, loading its image through
    /// `imagePipeline`, and records the report. The source must be registered,
    /// switched on and still the active version.
    SourceHealthReport runHealthCheck(const LoadedExternalSource& loaded, const std::string& query,
                                      std::shared_ptr<const SourceImagePipeline> imagePipeline);

private:
    std::shared_ptr<SourcePackageInstaller> installer_;
    ExternalSourceFactory factory_;
    std::shared_ptr<SourceRegistryServing> registry_;
    const Clock* clock_;
};

}  // namespace karvel
