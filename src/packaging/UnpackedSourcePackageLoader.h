#pragma once

#include <cstdint>
#include <string>

#include "platform/FileSystem.h"
#include "packaging/SourcePackage.h"

namespace karvel {

/// Reads a package lying unpacked in a directory: "manifest.json", the payload
/// and the optional resources, each a regular file directly inside it. Other
/// files are not looked at. Checks form and sizes only.
class UnpackedSourcePackageLoader {
public:
    /// Every limit must be at least 1; the defaults are what this app accepts.
    struct Limits {
        std::int64_t manifestBytes = 262'144;
        std::int64_t payloadBytes = 8'388'608;
        /// The icon and the filters, each.
        std::int64_t resourceBytes = 262'144;
    };

    /// `fileSystem` must outlive the loader.
    explicit UnpackedSourcePackageLoader(const Limits& limits, FileSystem& fileSystem = systemFileSystem());

    /// Throws SourcePackageError, or the read error of a payload or resource
    /// file that exists but cannot be read.
    SourcePackage load(const std::string& directory) const;

private:
    std::optional<Bytes> loadResource(const std::string& path, bool isIcon) const;

    std::int64_t maximumManifestBytes_;
    std::int64_t maximumPayloadBytes_;
    std::int64_t maximumResourceBytes_;
    FileSystem* fileSystem_;
};

}  // namespace karvel
