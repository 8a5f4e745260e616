#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "contract/SemanticVersion.h"
#include "packaging/InstalledSourceState.h"
#include "platform/FileSystem.h"
#include "packaging/SourcePackage.h"
#include "packaging/SourcePackageVerifier.h"
#include "platform/Crypto.h"

namespace karvel {

/// Keeps installed sources on disk: `<root>/<id>/<version>/` per installed
/// version (the unpacked package form) and `<root>/<id>/current.json` naming
/// the active one. A version directory is assembled in a staging directory and
/// moved into place whole. Operations run one at a time.
class SourcePackageInstaller {
public:
    /// Touches nothing on disk. `fileSystem` and `random` must outlive the installer.
    SourcePackageInstaller(std::string rootPath, SourcePackageVerifier verifier,
                           FileSystem& fileSystem = systemFileSystem(),
                           RandomSource& random = systemRandom());

    const std::string& rootPath() const noexcept { return rootPath_; }

    /// Verifies, applies the update policy against the active package, then
    /// installs the package as a new version and activates it.
    InstalledSourceState install(const SourcePackage& package, bool allowSigningKeyChange);
    /// Makes any version still on disk the active one.
    InstalledSourceState rollback(const std::string& sourceID, const SemanticVersion& version);
    /// Removes everything installed for the source; an unknown source is no error.
    void uninstall(const std::string& sourceID);
    /// The active package, or nullopt when the source has no state file.
    std::optional<SourcePackage> currentPackage(const std::string& sourceID);

    /// The largest state file read.
    static constexpr std::int64_t maximumStateBytes = 4096;

private:
    std::optional<SourcePackage> loadCurrentPackage(const std::string& sourceID);
    InstalledSourceState writeCurrentState(const std::string& sourceID, const SemanticVersion& version);
    SourcePackage loadVersion(const std::string& sourceID, const SemanticVersion& version);
    std::string sourceDirectory(const std::string& sourceID) const;
    std::string stagingName();

    std::string rootPath_;
    SourcePackageVerifier verifier_;
    FileSystem* fileSystem_;
    RandomSource* random_;
    std::mutex mutex_;
};

}  // namespace karvel
