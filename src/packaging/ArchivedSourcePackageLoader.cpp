/*
 * Turns archive bytes into a SourcePackage after checks in a fixed order: total size, entry count,
 * then each entry's kind, name, uniqueness and compression ratio, all before anything is inflated.
 * The manifest is extracted and decoded first, because its implementation decides which payload
 * name is allowed. Only then are the payload and the optional icon and filters extracted, each
 * under its own limit. Size errors from the icon and filters are renamed so callers learn which
 * file was too big.
 */
#include "packaging/ArchivedSourcePackageLoader.h"

#include <array>
#include <cassert>
#include <limits>
#include <map>

#include "packaging/SourcePackageError.h"
#include "packaging/ZipArchive.h"
#include "platform/Error.h"
#include "platform/JSONDecoding.h"

namespace karvel {

namespace {

// The first pass accepts only these names; the manifest later narrows the set to its one payload
// name.
constexpr std::array<std::string_view, 7> knownNames = {
    "manifest.json", "source.native", "source.json", "source.js",
    "source.wasm",   "icon.png",      "filters.json"};

bool isKnownName(std::string_view name) {
    for (auto known : knownNames) {
        if (known == name) return true;
    }
    return false;
}

// Clamps a declared unsigned size into the signed range that errors carry, so a huge declared size
// is reported as the largest int64 rather than as a negative number.
std::int64_t cappedSize(std::uint64_t size) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(size > largest ? largest : size);
}

/// One entry's bytes, refused as soon as they pass `limit`, whatever size the
/// entry declares.
Bytes extractEntry(const ZipArchiveReader& reader, std::size_t index, std::int64_t limit) {
    const ZipEntry& entry = reader.entries()[index];
    // The declared size is checked first, refusing the entry without inflating it. The running
    // total below still catches an entry that inflates past what it declares.
    if (entry.size > static_cast<std::uint64_t>(limit)) {
        throw SourcePackageError::payloadTooLarge(cappedSize(entry.size), limit);
    }
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(entry.size));
    bool extracted = reader.extract(index, [&](std::string_view chunk) {
        auto total = static_cast<std::int64_t>(bytes.size() + chunk.size());
        if (total > limit) throw SourcePackageError::payloadTooLarge(total, limit);
        bytes.append(chunk);
    });
    if (!extracted) throw SourcePackageError::archiveInvalid();
    return bytes;
}

// Only payloadTooLarge is renamed, and any other error passes through unchanged. Any kind other
// than iconTooLarge yields filtersTooLarge.
SourcePackageError renamedSizeError(const SourcePackageError& error, SourcePackageError::Kind kind) {
    if (error.kind() != SourcePackageError::Kind::payloadTooLarge) return error;
    if (kind == SourcePackageError::Kind::iconTooLarge) {
        return SourcePackageError::iconTooLarge(error.actual(), error.maximum());
    }
    return SourcePackageError::filtersTooLarge(error.actual(), error.maximum());
}

}  // namespace

ArchivedSourcePackageLoader::ArchivedSourcePackageLoader() : ArchivedSourcePackageLoader(Limits{}) {}

ArchivedSourcePackageLoader::ArchivedSourcePackageLoader(const Limits& limits)
    : maximumArchiveBytes_(limits.archiveBytes),
      maximumManifestBytes_(limits.manifestBytes),
      maximumPayloadBytes_(limits.payloadBytes),
      maximumIconBytes_(limits.iconBytes),
      maximumFiltersBytes_(limits.filtersBytes),
      maximumCompressionRatio_(limits.compressionRatio) {
    // Limits below 1 are a programming error, and this is checked only in builds where assert is
    // active.
    assert(limits.archiveBytes >= 1 && limits.manifestBytes >= 1 && limits.payloadBytes >= 1 &&
           limits.iconBytes >= 1 && limits.filtersBytes >= 1 && limits.compressionRatio >= 1);
}

SourcePackage ArchivedSourcePackageLoader::load(const std::string& path, FileSystem& fileSystem) const {
    std::string bytes;
    try {
        bytes = fileSystem.readRegularFile(path, maximumArchiveBytes_);
    } catch (const FileError& error) {
        // A non-regular path becomes archiveInvalid, and an oversized file becomes archiveTooLarge
        // with the size the file system saw. Other read errors propagate.
        if (error.kind() == FileError::Kind::notRegularFile) throw SourcePackageError::archiveInvalid();
        if (error.kind() != FileError::Kind::tooLarge) throw;
        throw SourcePackageError::archiveTooLarge(error.size(), maximumArchiveBytes_);
    }
    return loadData(bytes);
}

SourcePackage ArchivedSourcePackageLoader::loadData(std::string_view data) const {
    auto archiveSize = static_cast<std::int64_t>(data.size());
    // Checked again here because loadData may be called directly with bytes that no file system
    // has bounded.
    if (archiveSize > maximumArchiveBytes_) {
        throw SourcePackageError::archiveTooLarge(archiveSize, maximumArchiveBytes_);
    }
    auto reader = ZipArchiveReader::open(data);
    if (!reader) throw SourcePackageError::archiveInvalid();
    const auto& entries = reader->entries();
    // Counted before any entry is examined, so an archive with many entries fails at once.
    if (static_cast<std::int64_t>(entries.size()) > maximumEntries) {
        throw SourcePackageError::tooManyArchiveEntries(maximumEntries);
    }

    std::map<std::string_view, std::size_t> indexByName;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        // Any non-file entry or unknown name is refused before its data is read.
        if (entry.type != ZipEntry::Type::file || !isKnownName(entry.name)) {
            throw SourcePackageError::unexpectedArchiveEntry(entry.name);
        }
        // A second entry with the same name fails emplace and is refused as a duplicate.
        if (!indexByName.emplace(entry.name, i).second) {
            throw SourcePackageError::duplicateArchiveEntry(entry.name);
        }
        // This uses integer division: 1000 bytes stored in 10 gives 100, which passes the default
        // ratio of 100, while 1010 in 10 gives 101 and fails. A compressed size of zero is allowed
        // only for an empty entry.
        bool ratioExceeded = entry.compressedSize == 0
                                 ? entry.size != 0
                                 : entry.size / entry.compressedSize > maximumCompressionRatio_;
        if (ratioExceeded) throw SourcePackageError::compressionRatioExceeded(entry.name);
    }

    auto manifestEntry = indexByName.find(SourcePackageFileName::manifest);
    if (manifestEntry == indexByName.end()) throw SourcePackageError::manifestInvalid();
    Bytes manifestBytes = extractEntry(*reader, manifestEntry->second, maximumManifestBytes_);
    SourceManifest manifest;
    try {
        manifest = decodeJSON(manifestBytes, [](const JSONField& root) {
            return SourceManifest::fromJSON(root);
        });
    } catch (const Error&) {
        throw SourcePackageError::manifestInvalid();
    }

    // The first pass accepted every known name, so a payload file for a different implementation
    // can still be present here. The loop below refuses it as unexpected.
    auto payloadName = SourcePackageFileName::payload(manifest.implementation);
    if (!payloadName) throw SourcePackageError::unsupportedImplementation(manifest.implementation);
    auto payloadEntry = indexByName.find(*payloadName);
    if (payloadEntry == indexByName.end()) throw SourcePackageError::payloadMissing();
    for (const auto& [name, index] : indexByName) {
        if (name != SourcePackageFileName::manifest && name != *payloadName &&
            name != SourcePackageFileName::icon && name != SourcePackageFileName::filters) {
            throw SourcePackageError::unexpectedArchiveEntry(std::string(name));
        }
    }

    SourcePackage package{std::move(manifest), {}, std::nullopt, std::nullopt};
    package.payload = extractEntry(*reader, payloadEntry->second, maximumPayloadBytes_);
    if (auto icon = indexByName.find(SourcePackageFileName::icon); icon != indexByName.end()) {
        try {
            package.icon = extractEntry(*reader, icon->second, maximumIconBytes_);
        } catch (const SourcePackageError& error) {
            // Rethrows with the icon kind so the caller sees which file was too big; errors that
            // are not about size pass through as they are.
            throw renamedSizeError(error, SourcePackageError::Kind::iconTooLarge);
        }
    }
    if (auto filters = indexByName.find(SourcePackageFileName::filters); filters != indexByName.end()) {
        try {
            package.filters = extractEntry(*reader, filters->second, maximumFiltersBytes_);
        } catch (const SourcePackageError& error) {
            throw renamedSizeError(error, SourcePackageError::Kind::filtersTooLarge);
        }
    }
    return package;
}

}  // namespace karvel
