/*
 * Wraps libzip for archives held in memory. Opening lists every entry by index as libzip sees it,
 * but only after a separate walk of the raw bytes confirms two things: each central-directory name
 * equals its local-header name, and both walks count the same entries. Any disagreement makes
 * `open` return nullptr. An entry's type comes from its Unix mode, then the DOS directory bit,
 * then a trailing slash. Writing builds a stored archive in a growable buffer source, which is
 * kept alive across `zip_close` so its bytes can be copied out.
 */
#include "packaging/ZipArchive.h"

#include <cmath>
#include <cstdint>
#include <sys/stat.h>
#include <zip.h>

namespace karvel {

namespace {

// Tested for any host system, including Unix entries whose mode names neither a link nor a
// directory.
constexpr zip_uint32_t dosDirectoryAttribute = 0x10;
/// A regular file, rw-r--r--, in the high half where Unix keeps its mode.
constexpr zip_uint32_t regularFileAttributes = (S_IFREG | 0644u) << 16;

// The attributes decide first; only when libzip cannot report them does the name decide. Example:
// "docs/" without attributes is a directory, "docs" a file.
ZipEntry::Type entryType(zip_t* archive, zip_uint64_t index, const char* name) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0) {
        if (system == ZIP_OPSYS_UNIX) {
            // Unix keeps the file mode in the upper 16 bits of the external attributes.
            auto mode = static_cast<mode_t>(attributes >> 16);
            if (S_ISLNK(mode)) return ZipEntry::Type::link;
            if (S_ISDIR(mode)) return ZipEntry::Type::directory;
        }
        if (attributes & dosDirectoryAttribute) return ZipEntry::Type::directory;
    }
    std::string_view text = name;
    if (!text.empty() && text.back() == '/') return ZipEntry::Type::directory;
    return ZipEntry::Type::file;
}

// Lets unique_ptr close an opened entry on every return path of `extract`.
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Record signatures, compared with fields read little-endian as 32-bit values.
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t endOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t zip64EndOfDirectorySignature = 0x06064b50;

/// Little-endian fields at fixed offsets; nullopt past the end.
std::optional<std::uint64_t> field(std::string_view bytes, std::uint64_t offset, int width) {
    // The subtraction form cannot overflow for huge offsets taken from the archive. Example: size
    // 10, offset 8, width 4 gives 2 < 4, so nullopt.
    if (offset > bytes.size() || bytes.size() - offset < static_cast<std::uint64_t>(width)) return std::nullopt;
    std::uint64_t value = 0;
    // Builds the value from the last byte down, so bytes 0x34 0x12 give 0x1234.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

/// The names of the central directory, raw, each checked against the name of its
/// local header. libzip reads only the central directory's name, while other
/// readers take the local one: an archive whose two names differ would show one
/// reader a different file than another. nullopt for such an archive, or one
/// whose directory cannot be walked.
std::optional<std::vector<std::string_view>> matchedCentralNames(std::string_view bytes) {
    // The end record lies in the last 22 + 65,535 bytes; the one whose comment
    // reaches exactly to the end is the real one.
    if (bytes.size() < 22) return std::nullopt;
    // The fixed 22-byte record plus a comment of at most 65,535 bytes bounds the search.
    std::uint64_t lowest = bytes.size() > 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
    std::optional<std::uint64_t> end;
    // Starts one past the last place a record fits and decrements in the condition, so the loop
    // reaches 0 without unsigned wrap. Example: size 22 makes the first check at 0.
    for (std::uint64_t at = bytes.size() - 22 + 1; at-- > lowest;) {
        // A signature inside a comment passes the first test but fails the length test. The
        // comment-length field always has a value here, since at + 22 never exceeds the size.
        if (field(bytes, at, 4) == endOfDirectorySignature && at + 22 + *field(bytes, at + 20, 2) == bytes.size()) {
            end = at;
            break;
        }
    }
    if (!end) return std::nullopt;
    // The total entry count sits at offset 10 of the end record and the directory's start at
    // offset 16.
    std::uint64_t count = *field(bytes, *end + 10, 2);
    std::uint64_t directory = *field(bytes, *end + 16, 4);
    // Saturated fields send the walk to the ZIP64 locator, 20 bytes before the end record. Without
    // a locator, the saturated values are used as they stand.
    if ((count == 0xFFFF || directory == 0xFFFFFFFF) && *end >= 20 &&
        field(bytes, *end - 20, 4) == zip64LocatorSignature) {
        // Offset 8 of the locator gives the ZIP64 record's position; offsets 32 and 48 of that
        // record give the count and the start.
        auto record = field(bytes, *end - 20 + 8, 8);
        if (!record || field(bytes, *record, 4) != zip64EndOfDirectorySignature) return std::nullopt;
        auto zip64Count = field(bytes, *record + 32, 8);
        auto zip64Directory = field(bytes, *record + 48, 8);
        if (!zip64Count || !zip64Directory) return std::nullopt;
        count = *zip64Count;
        directory = *zip64Directory;
    }
    std::vector<std::string_view> names;
    std::uint64_t at = directory;
    // The count comes from the archive, but each step must find a header signature, so an inflated
    // count stops at the first mismatch.
    for (std::uint64_t i = 0; i < count; ++i) {
        if (field(bytes, at, 4) != centralHeaderSignature) return std::nullopt;
        auto nameLength = field(bytes, at + 28, 2), extraLength = field(bytes, at + 30, 2),
             commentLength = field(bytes, at + 32, 2), offset = field(bytes, at + 42, 4);
        if (!nameLength || !extraLength || !commentLength || !offset) return std::nullopt;
        std::uint64_t nameStart = at + 46;
        // 46 is the fixed size of a central header. The name and the extra field must lie wholly
        // in the buffer; a comment running past the end makes the next signature test fail.
        if (nameStart + *nameLength + *extraLength > bytes.size()) return std::nullopt;
        std::string_view name = bytes.substr(nameStart, *nameLength);
        std::uint64_t localOffset = *offset;
        if (localOffset == 0xFFFFFFFF) {
            // The offset is in the ZIP64 extra field, after any of the 64-bit sizes
            // whose 32-bit fields are saturated.
            std::string_view extra = bytes.substr(nameStart + *nameLength, *extraLength);
            std::optional<std::uint64_t> found;
            for (std::uint64_t e = 0; e + 4 <= extra.size();) {
                // Both fields always have a value, since e + 4 never exceeds the extra field's
                // size.
                std::uint64_t id = *field(extra, e, 2), length = *field(extra, e + 2, 2);
                if (id == 0x0001) {
                    std::uint64_t skip = 0;
                    // In the ZIP64 field the uncompressed size comes first, then the compressed
                    // size, each present only when its 32-bit field is saturated. Example: both
                    // saturated gives skip 16.
                    if (field(bytes, at + 24, 4) == 0xFFFFFFFF) skip += 8;
                    if (field(bytes, at + 20, 4) == 0xFFFFFFFF) skip += 8;
                    // A record too short for the offset leaves `found` empty, which rejects the
                    // archive.
                    if (skip + 8 <= length) found = field(extra, e + 4 + skip, 8);
                    break;
                }
                e += 4 + length;
            }
            if (!found) return std::nullopt;
            localOffset = *found;
        }
        if (field(bytes, localOffset, 4) != localHeaderSignature) return std::nullopt;
        auto localLength = field(bytes, localOffset + 26, 2);
        if (!localLength || localOffset + 30 + *localLength > bytes.size()) return std::nullopt;
        // Names are compared byte for byte, so the same text in two encodings also rejects the
        // archive.
        if (bytes.substr(localOffset + 30, *localLength) != name) return std::nullopt;
        names.push_back(name);
        // The next header starts after this header's name, extra field and comment.
        at = nameStart + *nameLength + *extraLength + *commentLength;
    }
    return names;
}

}  // namespace

// Owns the zip_t; `zip_discard` frees it without writing anything back.
struct ZipArchiveReader::Impl {
    zip_t* archive = nullptr;
    ~Impl() {
        if (archive) zip_discard(archive);
    }
};

ZipArchiveReader::ZipArchiveReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipArchiveReader::~ZipArchiveReader() = default;

std::unique_ptr<ZipArchiveReader> ZipArchiveReader::open(std::string_view bytes) {
    // libzip takes zero bytes for an empty archive; they hold no end-of-directory record.
    if (bytes.empty()) return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    // The final 0 keeps libzip from freeing the caller's bytes, which is why `bytes` must outlive
    // the reader.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    // No consistency check: it would hide entries that repeat a name.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // The source stays the caller's only when opening fails; after success the archive owns
        // it.
        zip_source_free(source);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->archive = archive;
    // The reader takes ownership before any later check, so every nullptr return below still
    // discards the archive.
    std::unique_ptr<ZipArchiveReader> reader(new ZipArchiveReader(std::move(impl)));

    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) return nullptr;
    auto rawNames = matchedCentralNames(bytes);
    // Unequal counts mean libzip and the raw walk see different directories, so the archive is
    // refused.
    if (!rawNames || rawNames->size() != static_cast<std::size_t>(count)) return nullptr;
    reader->entries_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            return nullptr;
        }
        ZipEntry entry;
        entry.name = stat.name;
        // libzip shows a NUL inside a name as a space; the name is reported as it
        // is, wherever no re-encoding moved its bytes.
        std::string_view raw = (*rawNames)[index];
        // Positions map one to one only when the lengths match; a name whose byte length changed
        // keeps libzip's form.
        if (raw.find('\0') != std::string_view::npos && raw.size() == entry.name.size()) {
            for (std::size_t at = 0; at < raw.size(); ++at)
                if (raw[at] == '\0') entry.name[at] = '\0';
        }
        // Passes `stat.name`, so a restored NUL cannot cut the trailing-slash test short.
        entry.type = entryType(archive, index, stat.name);
        // Sizes libzip cannot report are recorded as 0.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        reader->entries_.push_back(std::move(entry));
    }
    return reader;
}

bool ZipArchiveReader::extract(std::size_t index,
                               const std::function<void(std::string_view)>& consumer) const {
    // Opening by index keeps each entry of a repeated name reachable.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(impl_->archive, index, 0));
    if (!file) return false;
    std::string buffer(chunkSize, '\0');
    for (;;) {
        zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
        if (read < 0) return false;
        // A negative count, including a CRC fault found at the end, returns false; zero ends the
        // entry.
        if (read == 0) return true;
        consumer(std::string_view(buffer.data(), static_cast<std::size_t>(read)));
    }
}

std::optional<Bytes> ZipArchiveWriter::storedArchive(const std::vector<File>& files, Date modified) {
    zip_error_t error;
    zip_error_init(&error);
    // A null buffer of size 0 starts an empty, growable target for the archive to be written into.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    // ZIP_TRUNCATE starts from no entries, since the empty buffer holds no archive.
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(target);
        return std::nullopt;
    }
    // Keep the buffer source alive past zip_close so its bytes can be taken.
    zip_source_keep(target);
    // After `zip_source_keep` the target holds an extra reference, so a failure must free it as
    // well as discard the archive.
    auto fail = [&]() -> std::optional<Bytes> {
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    };
    // Fractional seconds are floored: 1.9 gives 1 and -0.5 gives -1.
    auto mtime = static_cast<time_t>(std::floor(modified.secondsSince1970));
    for (const auto& file : files) {
        // libzip reads these bytes only when `zip_close` writes the archive, so every file's bytes
        // must stay alive until then.
        zip_source_t* data = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
        if (!data) return fail();
        // Copied to gain the terminating NUL that `c_str` needs.
        std::string name(file.name);
        zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // When `zip_file_add` fails, the data source is still the caller's to free.
            zip_source_free(data);
            return fail();
        }
        auto entry = static_cast<zip_uint64_t>(index);
        // libzip's default mode is 0666, which unzip and bsdtar would extract
        // world-writable.
        if (zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_mtime(archive, entry, mtime, 0) != 0 ||
            zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, regularFileAttributes) != 0) {
            return fail();
        }
    }
    // `zip_close` writes into the target and frees the archive; when it fails the archive remains,
    // so `fail` discards it.
    if (zip_close(archive) != 0) return fail();

    Bytes bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size comes from the stat, and the source must then be opened before it can be read.
    if (zip_source_stat(target, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(target) != 0) {
        zip_source_free(target);
        return std::nullopt;
    }
    bytes.resize(stat.size);
    zip_int64_t read = zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    // A read shorter than the stat size, or no bytes at all, counts as failure.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size || bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace karvel
