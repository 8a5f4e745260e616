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

    /// Every limit must be at least 1; the defaults are what this app accepts.
    struct Limits {
        std::int64_t archiveBytes = 10'485'760;
        std::int64_t manifestBytes = 262'144;
        std::int64_t payloadBytes = 8'388'608;
        std::int64_t iconBytes = 262'144;
        std::int64_t filtersBytes = 262'144;
        /// An entry's uncompressed size over its compressed size.
        std::uint64_t compressionRatio = 100;
    };

    ArchivedSourcePackageLoader();
    explicit ArchivedSourcePackageLoader(const Limits& limits);

    std::int64_t maximumArchiveBytes() const noexcept { return maximumArchiveBytes_; }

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
