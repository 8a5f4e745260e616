/*
 * Installs, rolls back, removes and reads verified source packages under a root directory. The
 * layout is root/<id>/<version>/ for each installed version, plus root/<id>/current.json naming
 * the active one. install verifies the package and applies the update policy against the active
 * package. It then writes the files into a randomly named staging directory, moves that into place
 * without replacing anything, and only then rewrites current.json. install, rollback, uninstall
 * and currentPackage each take mutex_, and the private helpers run with it already held. The
 * FileSystem and RandomSource are held by pointer and must outlive the installer.
 */
#include "packaging/SourcePackageInstaller.h"

#include <cstdio>

#include "contract/SourceUpdatePolicy.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/SourceIdentifierRule.h"
#include "packaging/SourceInstallationError.h"
#include "packaging/UnpackedSourcePackageLoader.h"
#include "platform/Error.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {

namespace {

// The per-source file naming the active version, kept in the source directory beside the version
// directories.
constexpr std::string_view stateFileName = "current.json";

/// The identifier becomes a path component: only the identifier form may reach
/// a path, so ".." or "a/b" can never lead outside the root.
bool isSafeSourceID(const std::string& sourceID) {
    return sourceID.size() <= maximumSourceIdentifierBytes &&
           matchesSourceIdentifierPattern(sourceID);
}

// Used for cleanup after a failure, so a second error cannot replace the one about to be thrown.
void removeIgnoringErrors(FileSystem& fileSystem, const std::string& path) {
    try {
        fileSystem.removeAll(path);
    } catch (const Error&) {
    }
}

}  // namespace

// Only pointers are kept, so fileSystem and random must outlive this object.
SourcePackageInstaller::SourcePackageInstaller(std::string rootPath, SourcePackageVerifier verifier,
                                               FileSystem& fileSystem, RandomSource& random)
    : rootPath_(std::move(rootPath)),
      verifier_(std::move(verifier)),
      fileSystem_(&fileSystem),
      random_(&random) {}

std::string SourcePackageInstaller::sourceDirectory(const std::string& sourceID) const {
    return joinPath(rootPath_, sourceID);
}

// Builds a name such as ".staging-" followed by an upper-case 8-4-4-4-12 hex UUID text. The two
// masked bytes set the version and variant bits of a random UUID. The buffer holds 32 hex digits,
// 4 dashes and the terminator, which is 37 bytes.
std::string SourcePackageInstaller::stagingName() {
    unsigned char bytes[16];
    random_->fill(bytes, sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return std::string(".staging-") + text;
}

InstalledSourceState SourcePackageInstaller::install(const SourcePackage& package,
                                                     bool allowSigningKeyChange) {
    // Held for the whole install, so two installs cannot interleave their staging, move and state
    // writing.
    std::lock_guard lock(mutex_);
    // Verification failures propagate as the verifier throws them, before anything on disk is
    // touched.
    verifier_.verify(package);
    const SourceManifest& manifest = package.manifest;

    // With no active package this is a first install and the update policy is skipped.
    if (auto active = loadCurrentPackage(manifest.id)) {
        auto decision = SourceUpdatePolicy().evaluate(active->manifest, manifest);
        switch (decision.kind) {
        case SourceUpdateDecision::Kind::allowAutomaticUpdate: break;
        case SourceUpdateDecision::Kind::rejectDowngrade:
        case SourceUpdateDecision::Kind::rejectDifferentSource:
            throw SourceInstallationError::updateRejected();
        case SourceUpdateDecision::Kind::requireExplicitTrust:
            // A key change goes ahead only when the caller opts in; otherwise the error names both
            // key ids.
            if (!allowSigningKeyChange) {
                throw SourceInstallationError::signingKeyChangeRequiresExplicitTrust(
                    active->manifest.signingIdentity.keyID, manifest.signingIdentity.keyID);
            }
            break;
        }
    }

    std::string sourcePath = sourceDirectory(manifest.id);
    std::string versionPath = joinPath(sourcePath, manifest.version.description());
    try {
        // Anything already at the version path counts as installed. A FileError while checking
        // becomes installationFailed.
        if (fileSystem_->attributes(versionPath)) throw SourceInstallationError::versionAlreadyInstalled();
    } catch (const FileError&) {
        throw SourceInstallationError::installationFailed();
    }

    // Staging happens inside the source directory, beside the version directories, under a fresh
    // random name.
    std::string stagingPath = joinPath(sourcePath, stagingName());
    try {
        fileSystem_->createDirectories(stagingPath);
    } catch (const Error&) {
        throw SourceInstallationError::installationFailed();
    }

    try {
        auto payloadName = SourcePackageFileName::payload(manifest.implementation);
        // A native manifest has no payload file name. This throw is caught just below, which
        // removes the staging directory and throws installationFailed.
        if (!payloadName) throw SourceInstallationError::installationFailed();
        fileSystem_->replaceFile(joinPath(stagingPath, SourcePackageFileName::manifest),
                                 ArchivedSourcePackageWriter::encodedManifest(manifest));
        fileSystem_->replaceFile(joinPath(stagingPath, *payloadName), package.payload);
        // Icon and filters are written only when the package has them.
        if (package.icon) {
            fileSystem_->replaceFile(joinPath(stagingPath, SourcePackageFileName::icon), *package.icon);
        }
        if (package.filters) {
            fileSystem_->replaceFile(joinPath(stagingPath, SourcePackageFileName::filters),
                                     *package.filters);
        }
    } catch (const Error&) {
        removeIgnoringErrors(*fileSystem_, stagingPath);
        throw SourceInstallationError::installationFailed();
    }

    try {
        // Never onto anything: an empty directory created since the check above is not replaced.
        fileSystem_->moveNoReplace(stagingPath, versionPath);
    } catch (const FileError& error) {
        removeIgnoringErrors(*fileSystem_, stagingPath);
        // An entry that appeared at the version path after the earlier check is reported as
        // versionAlreadyInstalled, not as a generic failure.
        if (error.kind() == FileError::Kind::alreadyExists) {
            throw SourceInstallationError::versionAlreadyInstalled();
        }
        throw SourceInstallationError::installationFailed();
    } catch (const Error&) {
        removeIgnoringErrors(*fileSystem_, stagingPath);
        throw SourceInstallationError::installationFailed();
    }

    InstalledSourceState state;
    try {
        // current.json is rewritten only after the version directory is in place, so this call
        // never points the state at a missing version.
        state = writeCurrentState(manifest.id, manifest.version);
    } catch (const SourceInstallationError&) {
        // Removing the new version directory lets a retry of the same version go ahead instead of
        // being refused as already installed.
        removeIgnoringErrors(*fileSystem_, versionPath);
        throw;
    } catch (const Error&) {
        removeIgnoringErrors(*fileSystem_, versionPath);
        throw SourceInstallationError::installationFailed();
    }
    // After the move nothing is expected at stagingPath; any error from removing it is ignored.
    removeIgnoringErrors(*fileSystem_, stagingPath);
    return state;
}

InstalledSourceState SourcePackageInstaller::rollback(const std::string& sourceID,
                                                      const SemanticVersion& version) {
    std::lock_guard lock(mutex_);
    // A malformed id cannot have been installed, so it is reported as not installed without
    // touching the disk.
    if (!isSafeSourceID(sourceID)) throw SourceInstallationError::versionNotInstalled();
    SourcePackage package;
    try {
        package = loadVersion(sourceID, version);
    } catch (const Error&) {
        throw SourceInstallationError::versionNotInstalled();
    }
    // The manifest found on disk must name the requested id and version, so a directory holding a
    // different package is not activated.
    if (package.manifest.id != sourceID || package.manifest.version != version) {
        throw SourceInstallationError::versionNotInstalled();
    }
    // The stored files are verified again before they become active.
    verifier_.verify(package);
    // No update policy runs here, so rollback can activate an older version that install would
    // reject as a downgrade.
    return writeCurrentState(sourceID, version);
}

void SourcePackageInstaller::uninstall(const std::string& sourceID) {
    std::lock_guard lock(mutex_);
    if (!isSafeSourceID(sourceID)) throw SourceInstallationError::installationFailed();
    std::string sourcePath = sourceDirectory(sourceID);
    try {
        // Uninstalling an absent source is a no-op. Otherwise every version, staging leftover and
        // current.json goes with the directory.
        if (!fileSystem_->attributes(sourcePath)) return;
        fileSystem_->removeAll(sourcePath);
    } catch (const Error&) {
        throw SourceInstallationError::installationFailed();
    }
}

std::optional<SourcePackage> SourcePackageInstaller::currentPackage(const std::string& sourceID) {
    std::lock_guard lock(mutex_);
    return loadCurrentPackage(sourceID);
}

// install calls this while holding mutex_, so it takes no lock itself.
std::optional<SourcePackage> SourcePackageInstaller::loadCurrentPackage(const std::string& sourceID) {
    if (!isSafeSourceID(sourceID)) throw SourceInstallationError::installationFailed();
    std::string statePath = joinPath(sourceDirectory(sourceID), stateFileName);
    try {
        // A missing state file means nothing is active, which is not an error.
        if (!fileSystem_->attributes(statePath)) return std::nullopt;
        // Bounded and regular-only, so a FIFO or device placed here cannot hang the host.
        std::string bytes = fileSystem_->readRegularFile(statePath, maximumStateBytes);
        auto state = decodeJSON(bytes, [](const JSONField& root) {
            return InstalledSourceState::fromJSON(root);
        });
        // A state file that names another id is refused as installationFailed.
        if (state.sourceID != sourceID) throw SourceInstallationError::installationFailed();
        return loadVersion(sourceID, state.activeVersion);
    } catch (const SourceInstallationError&) {
        throw;
    } catch (const Error&) {
        throw SourceInstallationError::installationFailed();
    }
}

SourcePackage SourcePackageInstaller::loadVersion(const std::string& sourceID,
                                                  const SemanticVersion& version) {
    // Uses default limits; loader errors reach the callers, which wrap them.
    UnpackedSourcePackageLoader loader(UnpackedSourcePackageLoader::Limits{}, *fileSystem_);
    return loader.load(joinPath(sourceDirectory(sourceID), version.description()));
}

InstalledSourceState SourcePackageInstaller::writeCurrentState(const std::string& sourceID,
                                                               const SemanticVersion& version) {
    std::string sourcePath = sourceDirectory(sourceID);
    // Errors from creating the directory are not wrapped in this function; they reach the caller
    // as thrown.
    fileSystem_->createDirectories(sourcePath);
    InstalledSourceState state{sourceID, version};
    try {
        // Sorted keys give current.json the same bytes for the same state.
        fileSystem_->replaceFile(joinPath(sourcePath, stateFileName),
                                 writeJSON(state.toJSON(), {.sortedKeys = true}));
    } catch (const Error&) {
        throw SourceInstallationError::installationFailed();
    }
    return state;
}

}  // namespace karvel
