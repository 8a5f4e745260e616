#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "packaging/SourcePackage.h"
#include "platform/FileSystem.h"

namespace karvel {

/// Reads a package archive under strict limits, refusing anything that is not
/// exactly a package. Checks form and sizes only; the verifier checks trust.
class ArchivedSourcePackageLoader {
public:
    /// The most entries a package archive may hold.
    static constexpr std::int64_t maximumEntries = 4;

    /// Every limit must be at least 1.
    ArchivedSourcePackageLoader(std::int64_t maximumArchiveBytes, std::int64_t maximumManifestBytes,
                                std::int64_t maximumPayloadBytes, std::int64_t maximumIconBytes,
                                std::int64_t maximumFiltersBytes,
                                std::uint64_t maximumCompressionRatio);

    /// A regular, non-link file within the archive limit, read through
    /// `fileSystem`; throws SourcePackageError or the file system's read error.
    SourcePackage load(const std::string& path, FileSystem& fileSystem = systemFileSystem()) const;
    /// Throws SourcePackageError.
    SourcePackage loadData(std::string_view data) const;

private:
    std::int64_t maximumArchiveBytes_;
    std::int64_t maximumManifestBytes_;
    std::int64_t maximumPayloadBytes_;
    std::int64_t maximumIconBytes_;
    std::int64_t maximumFiltersBytes_;
    std::uint64_t maximumCompressionRatio_;
};

}  // namespace karvel
