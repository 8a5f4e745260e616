/*
 * Builds a stored ZIP archive from a package and writes it to a new file. archiveData checks each
 * part against its own limit before building, so an oversized part is reported by name rather than
 * as an oversized archive; it then checks the finished archive's total. write first makes sure
 * nothing exists at the path, then builds the bytes, and lets the file system create the file
 * without replacing anything.
 */
#include "packaging/ArchivedSourcePackageWriter.h"

#include <cassert>

#include "packaging/SourcePackageAuthoringError.h"
#include "packaging/ZipArchive.h"
#include "platform/Error.h"
#include "platform/JSONWriter.h"

namespace karvel {

namespace {

std::int64_t size(const Bytes& bytes) { return static_cast<std::int64_t>(bytes.size()); }

}  // namespace

ArchivedSourcePackageWriter::ArchivedSourcePackageWriter(const Limits& limits, Clock& clock,
                                                         FileSystem& fileSystem)
    : maximumManifestBytes_(limits.manifestBytes),
      maximumPayloadBytes_(limits.payloadBytes),
      maximumArchiveBytes_(limits.archiveBytes),
      maximumResourceBytes_(limits.resourceBytes),
      clock_(&clock),
      fileSystem_(&fileSystem) {
    assert(limits.manifestBytes >= 1 && limits.payloadBytes >= 1 && limits.archiveBytes >= 1 &&
           limits.resourceBytes >= 1);
}

std::string ArchivedSourcePackageWriter::encodedManifest(const SourceManifest& manifest) {
    // Sorted keys keep the encoding independent of the order in which the manifest's keys were
    // set.
    return writeJSON(manifest.toJSON(), {.sortedKeys = true});
}

Bytes ArchivedSourcePackageWriter::archiveData(const SourcePackage& package) const {
    // Fails before any encoding when the implementation has no payload file name.
    auto payloadName = SourcePackageFileName::payload(package.manifest.implementation);
    if (!payloadName) {
        throw SourcePackageAuthoringError::unsupportedImplementation(package.manifest.implementation);
    }
    if (size(package.payload) > maximumPayloadBytes_) {
        throw SourcePackageAuthoringError::payloadTooLarge(size(package.payload), maximumPayloadBytes_);
    }
    std::string manifest = encodedManifest(package.manifest);
    // The manifest is measured in its encoded form, since that is what the archive stores.
    if (size(manifest) > maximumManifestBytes_) {
        throw SourcePackageAuthoringError::manifestTooLarge(size(manifest), maximumManifestBytes_);
    }
    if (package.icon && size(*package.icon) > maximumResourceBytes_) {
        throw SourcePackageAuthoringError::iconTooLarge(size(*package.icon), maximumResourceBytes_);
    }
    if (package.filters && size(*package.filters) > maximumResourceBytes_) {
        throw SourcePackageAuthoringError::filtersTooLarge(size(*package.filters),
                                                           maximumResourceBytes_);
    }

    // This order fixes the entry order in the archive: manifest, payload, then icon and filters
    // when present.
    std::vector<ZipArchiveWriter::File> files = {
        {SourcePackageFileName::manifest, manifest},
        {*payloadName, package.payload},
    };
    if (package.icon) files.push_back({SourcePackageFileName::icon, *package.icon});
    if (package.filters) files.push_back({SourcePackageFileName::filters, *package.filters});

    std::optional<Bytes> archive;
    try {
        archive = ZipArchiveWriter::storedArchive(files, clock_->now());
    } catch (const SourcePackageAuthoringError&) {
        throw;
    } catch (const Error&) {
        throw SourcePackageAuthoringError::archiveCreationFailed();
    }
    if (!archive) throw SourcePackageAuthoringError::archiveCreationFailed();
    // Checked after building because entry headers make the archive larger than the sum of its
    // parts.
    if (size(*archive) > maximumArchiveBytes_) {
        throw SourcePackageAuthoringError::archiveTooLarge(size(*archive), maximumArchiveBytes_);
    }
    return std::move(*archive);
}

void ArchivedSourcePackageWriter::write(const SourcePackage& package, const std::string& path) const {
    std::optional<FileAttributes> existing;
    try {
        existing = fileSystem_->attributes(path);
    } catch (const FileError&) {
        throw SourcePackageAuthoringError::outputNotRegularFile();
    }
    if (existing) {
        // An existing regular file gives outputAlreadyExists; a directory or anything else gives
        // outputNotRegularFile.
        if (existing->kind == FileKind::regular) throw SourcePackageAuthoringError::outputAlreadyExists();
        throw SourcePackageAuthoringError::outputNotRegularFile();
    }
    // Built only after the path checks, so a bad path costs no archive work.
    Bytes bytes = archiveData(package);
    // The file system makes the missing parent directories itself, only once it
    // knows the path can name a new file: a path ending in "/" leaves nothing
    // behind. The file is moved into place without replacing: one created since
    // the check above stays as it is.
    try {
        fileSystem_->writeNewFile(path, bytes);
    } catch (const FileError& error) {
        // A file created at the path after the check is reported the same way as one found by it;
        // other file errors propagate.
        if (error.kind() == FileError::Kind::alreadyExists) {
            throw SourcePackageAuthoringError::outputAlreadyExists();
        }
        throw;
    }
}

}  // namespace karvel
