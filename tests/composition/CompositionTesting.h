/*
 * Helpers for composition tests. registryManifest and healthReport build values with a chosen
 * identity, and CountingFileSystem wraps the real file system so a test can count replaceFile
 * calls and make them throw.
 */
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "contract/SourceManifest.h"
#include "declarative/DeclarativeSourceTesting.h"
#include "health/SourceHealthReport.h"
#include "platform/Date.h"
#include "platform/FileSystem.h"

namespace karvel::testing {

/// 2024-05-01T12:00:00Z: 736,257,600 seconds after 2001-01-01.
inline Date registryTestDate(double secondsLater = 0) { return Date::fromReference(736'257'600 + secondsLater); }

/// `testManifest()` with the given identity.
inline SourceManifest registryManifest(std::string id = "en.example", SemanticVersion version = {1, 0, 0},
                                       std::string keyID = "k1") {
    SourceManifest manifest = testManifest();
    manifest.id = std::move(id);
    manifest.version = version;
    // Only the key identifier changes; the rest of the signing identity stays as testManifest()
    // sets it.
    manifest.signingIdentity.keyID = std::move(keyID);
    return manifest;
}

/// A broken health report of the source and version.
inline SourceHealthReport healthReport(std::string sourceID, SemanticVersion version, Date checkedAt) {
    SourceHealthReport report;
    report.sourceID = std::move(sourceID);
    report.sourceVersion = version;
    report.checkedAt = checkedAt;
    // The status is always broken, whatever the arguments.
    report.status = SourceHealthStatus::broken;
    return report;
}

/// The real file system that counts replacements and can fail them.
class CountingFileSystem final : public FileSystem {
public:
    int replacements = 0;
    bool failReplacements = false;

    void replaceFile(const std::string& path, std::string_view bytes, bool ownerOnly) override {
        // Counted on every call, including the ones made to fail.
        ++replacements;
        // Thrown before delegating, so a failed replacement writes nothing through this call.
        if (failReplacements) throw FileError(FileError::Kind::system, path, EIO);
        FileSystem::replaceFile(path, bytes, ownerOnly);
    }
};

}  // namespace karvel::testing
