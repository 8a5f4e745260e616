/*
 * Loads an unpacked package in a fixed order. The manifest comes first, since its implementation
 * decides the payload's file name; then the payload, then the optional icon and filters. Each
 * file's attributes are checked before it is read, and the read is bounded by the same limit, so a
 * file that grows in between is still caught. Every manifest fault, from a missing file to bad
 * JSON, becomes `manifestInvalid`, while payload and resource faults keep their own errors.
 */
#include "packaging/UnpackedSourcePackageLoader.h"

#include <cassert>

#include "packaging/SourcePackageError.h"
#include "platform/Error.h"
#include "platform/JSONDecoding.h"

namespace karvel {

namespace {

// Any FileError from the attribute query counts as no file, not only absence.
std::optional<FileAttributes> attributesOrNone(FileSystem& fileSystem,
                                                      const std::string& path) {
    try {
        return fileSystem.attributes(path);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::int64_t size(const Bytes& bytes) { return static_cast<std::int64_t>(bytes.size()); }

/// Reads a file already known to be regular and within `limit`. One that grew
/// past the limit since is reported by `tooLarge` with the size the read found.
template <class TooLarge>
Bytes readWithin(FileSystem& fileSystem, const std::string& path, std::int64_t limit,
                 TooLarge&& tooLarge) {
    Bytes bytes;
    try {
        bytes = fileSystem.readRegularFile(path, limit);
    } catch (const FileError& error) {
        // Only a size fault is translated; every other read error reaches the caller unchanged.
        if (error.kind() != FileError::Kind::tooLarge) throw;
        throw tooLarge(error.size(), limit);
    }
    // Catches a read that returns more bytes than the limit without throwing.
    if (size(bytes) > limit) throw tooLarge(size(bytes), limit);
    return bytes;
}

}  // namespace

UnpackedSourcePackageLoader::UnpackedSourcePackageLoader(const Limits& limits, FileSystem& fileSystem)
    : maximumManifestBytes_(limits.manifestBytes),
      maximumPayloadBytes_(limits.payloadBytes),
      maximumResourceBytes_(limits.resourceBytes),
      fileSystem_(&fileSystem) {
    // Checked only in debug builds. With a limit of 0, every non-empty file would be rejected.
    assert(limits.manifestBytes >= 1 && limits.payloadBytes >= 1 && limits.resourceBytes >= 1);
}

SourcePackage UnpackedSourcePackageLoader::load(const std::string& directory) const {
    SourceManifest manifest;
    {
        std::string path = joinPath(directory, SourcePackageFileName::manifest);
        auto attributes = attributesOrNone(*fileSystem_, path);
        if (!attributes || attributes->kind != FileKind::regular ||
            attributes->size > maximumManifestBytes_) {
            throw SourcePackageError::manifestInvalid();
        }
        // Unlike the payload and resources, a manifest that outgrows its limit during the read
        // gets no size error: like every other Error here, it becomes `manifestInvalid`.
        try {
            Bytes bytes = fileSystem_->readRegularFile(path, maximumManifestBytes_);
            manifest = decodeJSON(bytes, [](const JSONField& root) {
                return SourceManifest::fromJSON(root);
            });
        } catch (const Error&) {
            throw SourcePackageError::manifestInvalid();
        }
    }

    auto payloadName = SourcePackageFileName::payload(manifest.implementation);
    // An implementation with no payload file name is refused before any further file is touched.
    if (!payloadName) throw SourcePackageError::unsupportedImplementation(manifest.implementation);
    std::string payloadPath = joinPath(directory, *payloadName);
    auto attributes = attributesOrNone(*fileSystem_, payloadPath);
    if (!attributes) throw SourcePackageError::payloadMissing();
    // A symbolic link is reported as not a regular file, while a directory or any other kind
    // counts as missing.
    if (attributes->kind == FileKind::symbolicLink) throw SourcePackageError::payloadNotRegularFile();
    if (attributes->kind != FileKind::regular) throw SourcePackageError::payloadMissing();
    if (attributes->size > maximumPayloadBytes_) {
        throw SourcePackageError::payloadTooLarge(attributes->size, maximumPayloadBytes_);
    }
    Bytes payload = readWithin(*fileSystem_, payloadPath, maximumPayloadBytes_,
                               SourcePackageError::payloadTooLarge);

    // The resources load after the payload, so a payload fault is reported even when a resource is
    // also bad.
    SourcePackage package{std::move(manifest), std::move(payload), std::nullopt, std::nullopt};
    package.icon = loadResource(joinPath(directory, SourcePackageFileName::icon), true);
    package.filters = loadResource(joinPath(directory, SourcePackageFileName::filters), false);
    return package;
}

std::optional<Bytes> UnpackedSourcePackageLoader::loadResource(const std::string& path,
                                                               bool isIcon) const {
    // Both factories take (size, limit), so either one can serve as `readWithin`'s `tooLarge`
    // callback.
    auto tooLarge = isIcon ? SourcePackageError::iconTooLarge : SourcePackageError::filtersTooLarge;
    auto attributes = attributesOrNone(*fileSystem_, path);
    if (!attributes) return std::nullopt;
    // An icon or filters file that is a symbolic link fails the whole load with the payload's
    // error, while a directory in its place is simply skipped.
    if (attributes->kind == FileKind::symbolicLink) throw SourcePackageError::payloadNotRegularFile();
    if (attributes->kind != FileKind::regular) return std::nullopt;
    if (attributes->size > maximumResourceBytes_) throw tooLarge(attributes->size, maximumResourceBytes_);
    return readWithin(*fileSystem_, path, maximumResourceBytes_, tooLarge);
}

}  // namespace karvel
