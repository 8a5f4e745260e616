#include "packaging/ZipArchive.h"

#include <cmath>
#include <sys/stat.h>
#include <zip.h>

namespace karvel {

namespace {

constexpr zip_uint32_t dosDirectoryAttribute = 0x10;

ZipEntry::Type entryType(zip_t* archive, zip_uint64_t index, const char* name) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0) {
        if (system == ZIP_OPSYS_UNIX) {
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

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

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
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    // No consistency check: it would hide entries that repeat a name.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->archive = archive;
    std::unique_ptr<ZipArchiveReader> reader(new ZipArchiveReader(std::move(impl)));

    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) return nullptr;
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
        entry.type = entryType(archive, index, stat.name);
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        reader->entries_.push_back(std::move(entry));
    }
    return reader;
}

bool ZipArchiveReader::extract(std::size_t index,
                               const std::function<void(std::string_view)>& consumer) const {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(impl_->archive, index, 0));
    if (!file) return false;
    std::string buffer(chunkSize, '\0');
    for (;;) {
        zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
        if (read < 0) return false;
        if (read == 0) return true;
        consumer(std::string_view(buffer.data(), static_cast<std::size_t>(read)));
    }
}

std::optional<Bytes> ZipArchiveWriter::storedArchive(const std::vector<File>& files, Date modified) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(target);
        return std::nullopt;
    }
    // Keep the buffer source alive past zip_close so its bytes can be taken.
    zip_source_keep(target);
    auto fail = [&]() -> std::optional<Bytes> {
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    };
    auto mtime = static_cast<time_t>(std::floor(modified.secondsSince1970));
    for (const auto& file : files) {
        zip_source_t* data = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
        if (!data) return fail();
        std::string name(file.name);
        zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            return fail();
        }
        auto entry = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_mtime(archive, entry, mtime, 0) != 0) {
            return fail();
        }
    }
    if (zip_close(archive) != 0) return fail();

    Bytes bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(target) != 0) {
        zip_source_free(target);
        return std::nullopt;
    }
    bytes.resize(stat.size);
    zip_int64_t read = zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size || bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace karvel
