#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Crypto.h"
#include "platform/Date.h"

namespace karvel {

/// One entry of a ZIP archive as its central directory describes it.
struct ZipEntry {
    enum class Type { file, directory, link };
    std::string name;
    Type type = Type::file;
    std::uint64_t size = 0;            // declared uncompressed size
    std::uint64_t compressedSize = 0;
};

/// A ZIP archive held in memory, read entry by entry by index (never by name,
/// so duplicate names stay visible).
class ZipArchiveReader {
public:
    /// Largest chunk handed to an extraction consumer.
    static constexpr std::size_t chunkSize = 32768;

    /// nullptr when the bytes are not a readable ZIP archive. `bytes` must outlive the reader.
    static std::unique_ptr<ZipArchiveReader> open(std::string_view bytes);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    const std::vector<ZipEntry>& entries() const noexcept { return entries_; }

    /// Hands the entry's bytes to `consumer` chunk by chunk, to the end so that
    /// the CRC-32 is checked. Exceptions of the consumer pass through. Returns
    /// false when the data cannot be extracted (damage, CRC mismatch, method).
    bool extract(std::size_t index, const std::function<void(std::string_view)>& consumer) const;

private:
    struct Impl;
    explicit ZipArchiveReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::vector<ZipEntry> entries_;
};

/// Builds an archive of stored (uncompressed) file entries in the given order.
class ZipArchiveWriter {
public:
    struct File {
        std::string_view name;
        std::string_view bytes;
    };
    /// nullopt when the ZIP writer fails or yields no bytes.
    static std::optional<Bytes> storedArchive(const std::vector<File>& files, Date modified);
};

}  // namespace karvel
