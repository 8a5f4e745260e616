#pragma once

#include <cstdint>
#include <string>

#include "platform/FileSystem.h"
#include "packaging/SourcePackage.h"
#include "platform/Date.h"

namespace karvel {

/// Writes a package as a ZIP archive of stored entries: "manifest.json", the
/// payload, then "icon.png" and "filters.json" when present.
class ArchivedSourcePackageWriter {
public:
    /// Every limit must be at least 1; the defaults are what this app accepts.
    struct Limits {
        std::int64_t manifestBytes = 262'144;
        std::int64_t payloadBytes = 8'388'608;
        std::int64_t archiveBytes = 10'485'760;
        /// The icon and the filters, each.
        std::int64_t resourceBytes = 262'144;
    };

    /// `clock` dates the entries; `fileSystem` carries out `write`. Both must
    /// outlive the writer.
    explicit ArchivedSourcePackageWriter(const Limits& limits, Clock& clock = systemClock(),
                                         FileSystem& fileSystem = systemFileSystem());

    std::int64_t maximumManifestBytes() const noexcept { return maximumManifestBytes_; }
    std::int64_t maximumPayloadBytes() const noexcept { return maximumPayloadBytes_; }
    std::int64_t maximumArchiveBytes() const noexcept { return maximumArchiveBytes_; }
    std::int64_t maximumResourceBytes() const noexcept { return maximumResourceBytes_; }

    /// The archive bytes; throws SourcePackageAuthoringError.
    Bytes archiveData(const SourcePackage& package) const;
    /// Writes a new archive file, never replacing anything at `path`; throws
    /// SourcePackageAuthoringError or the file system's FileError. Every check
    /// of the path comes before a parent directory is made.
    void write(const SourcePackage& package, const std::string& path) const;

    /// The manifest as an archive or installation stores it: compact, keys sorted, "/" escaped.
    static std::string encodedManifest(const SourceManifest& manifest);

private:
    std::int64_t maximumManifestBytes_;
    std::int64_t maximumPayloadBytes_;
    std::int64_t maximumArchiveBytes_;
    std::int64_t maximumResourceBytes_;
    Clock* clock_;
    FileSystem* fileSystem_;
};

}  // namespace karvel
