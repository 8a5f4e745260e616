#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Crypto.h"

namespace karvel {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a uniquely named temporary file beside `path` holding `bytes`;
// `durable` flushes it to the device before it is closed. Returns its path, or
// "" with errno set.
std::string writeTemporarySibling(const std::string& path, std::string_view bytes, bool ownerOnly,
                                  bool durable = false) {
    std::string directory = parentOf(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char random[6];
        systemRandom().fill(random, sizeof random);
        std::string temporary = joinPath(directory, "." + baseOf(path) + ".tmp-" +
                                                        hexLower(std::string_view(reinterpret_cast<char*>(random), 6)));
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        ownerOnly ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "";
        }
        Descriptor descriptor(fd);
        // The umask may only remove bits; key files must be owner-only whatever it is.
        if ((ownerOnly && ::fchmod(fd, 0600) != 0) || !writeAll(fd, bytes) || (durable && ::fsync(fd) != 0)) {
            int saved = errno;
            ::unlink(temporary.c_str());
            errno = saved;
            return "";
        }
        if (::close(descriptor.release()) != 0) {
            int saved = errno;
            ::unlink(temporary.c_str());
            errno = saved;
            return "";
        }
        return temporary;
    }
    errno = EEXIST;
    return "";
}

}  // namespace

std::string FileError::description() const {
    switch (kind_) {
    case Kind::notRegularFile: return path_ + ": not a regular file";
    case Kind::tooLarge: return path_ + ": file too large";
    case Kind::alreadyExists: return path_ + ": " + std::strerror(EEXIST);
    case Kind::cannotCreate:
    case Kind::system: return path_ + ": " + std::strerror(code_);
    }
    return path_;
}

std::string readRegularFile(const std::string& path, std::int64_t maximumBytes, FileFacts* facts) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int error = errno;
        // A link (ELOOP), a missing item or a broken parent is "not a regular file".
        if (error == ELOOP || error == ENOENT || error == ENOTDIR || error == ENXIO || error == EISDIR)
            throw FileError(FileError::Kind::notRegularFile, path);
        // Otherwise the kind and size are checked before the read is: an item that
        // cannot even be looked up (a name too long, a parent we may not search) is
        // no regular file, and an unreadable one over the limit is too large. Only
        // a regular file within the limit reports why it could not be opened.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            throw FileError(FileError::Kind::notRegularFile, path);
        if (maximumBytes < 0 || status.st_size > maximumBytes) throw FileError::tooLarge(path, status.st_size);
        throw FileError(FileError::Kind::system, path, error);
    }
    Descriptor descriptor(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw FileError(FileError::Kind::notRegularFile, path);
    // Told before the size is checked, so a caller can still judge a file too large to read.
    if (facts) {
        facts->size = status.st_size;
        facts->mode = status.st_mode & 07777;
        facts->device = status.st_dev;
        facts->inode = status.st_ino;
    }
    if (maximumBytes < 0 || status.st_size > maximumBytes) throw FileError::tooLarge(path, status.st_size);
    // Read one byte past the limit so a file that grew since fstat is caught.
    auto limit = static_cast<std::size_t>(maximumBytes);
    std::string bytes(std::min(static_cast<std::size_t>(status.st_size), limit) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) break;
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileError::Kind::system, path, errno);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > limit) throw FileError::tooLarge(path, static_cast<std::int64_t>(used));
    bytes.resize(used);
    return bytes;
}

void writeNewFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    if (fileKind(path) != FileKind::missing) throw FileError(FileError::Kind::alreadyExists, path);
    // A path that names a directory ("out/") or nothing at all can never become a
    // file; refuse it before any parent directory is made.
    if (path.empty() || path.back() == '/') throw FileError(FileError::Kind::cannotCreate, path, EISDIR);
    createDirectories(parentOf(path));
    std::string temporary = writeTemporarySibling(path, bytes, ownerOnly);
    if (temporary.empty()) throw FileError(FileError::Kind::cannotCreate, path, errno);
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // File systems without RENAME_NOREPLACE: link(2) refuses an existing name too.
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return;
        }
        error = errno;
    }
    ::unlink(temporary.c_str());
    if (error == EEXIST) throw FileError(FileError::Kind::alreadyExists, path);
    throw FileError(FileError::Kind::cannotCreate, path, error);
}

void replaceFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    const std::string directory = parentOf(path);
    createDirectories(directory);
    // The new bytes reach the device before the rename does, so a crash leaves
    // the old file or the new one, never a truncated one.
    std::string temporary = writeTemporarySibling(path, bytes, ownerOnly, true);
    if (temporary.empty()) throw FileError(FileError::Kind::cannotCreate, path, errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw FileError(FileError::Kind::cannotCreate, path, error);
    }
    // Makes the rename itself durable. The file is already in place, so a
    // directory that cannot be flushed is no failure of the replacement.
    const int directoryDescriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryDescriptor >= 0) {
        ::fsync(directoryDescriptor);
        ::close(directoryDescriptor);
    }
}

void createDirectories(const std::string& path) {
    if (path.empty() || path == "." || path == "/") return;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return;
        throw FileError(FileError::Kind::system, path, ENOTDIR);
    }
    std::string parent = parentOf(path);
    if (parent != path) createDirectories(parent);
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw FileError(FileError::Kind::system, path, errno);
}

void createOwnerOnlyDirectory(const std::string& path) {
    createDirectories(parentOf(path));
    // Never wider than 0700, not even for a moment; the umask may only take
    // bits away, so they are given back below.
    if (::mkdir(path.c_str(), 0700) != 0) {
        if (errno != EEXIST) throw FileError(FileError::Kind::system, path, errno);
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
        throw FileError(FileError::Kind::system, path, ENOTDIR);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        Descriptor descriptor(fd);
        if (::fchmod(fd, 0700) != 0) throw FileError(FileError::Kind::system, path, errno);
        return;
    }
    // A umask that took the owner's own read bit leaves nothing to open; the
    // directory just made is then changed by its path.
    if (errno != EACCES || ::chmod(path.c_str(), 0700) != 0) throw FileError(FileError::Kind::system, path, errno);
}

FileKind fileKind(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return FileKind::missing;
    if (S_ISLNK(status.st_mode)) return FileKind::symbolicLink;
    if (S_ISREG(status.st_mode)) return FileKind::regular;
    if (S_ISDIR(status.st_mode)) return FileKind::directory;
    return FileKind::other;
}

std::vector<DirectoryEntry> listDirectory(const std::string& path, bool includeHidden) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw FileError(FileError::Kind::system, path, errno);
    DIR* directory = ::fdopendir(fd);
    if (directory == nullptr) {
        const int error = errno;
        ::close(fd);
        throw FileError(FileError::Kind::system, path, error);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> closer(directory, ::closedir);
    std::vector<DirectoryEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name == "." || name == "..") continue;
        if (!includeHidden && name.front() == '.') continue;
        FileKind kind = FileKind::other;
        switch (entry->d_type) {
        case DT_REG: kind = FileKind::regular; break;
        case DT_DIR: kind = FileKind::directory; break;
        case DT_LNK: kind = FileKind::symbolicLink; break;
        case DT_UNKNOWN: {
            struct stat status {};
            if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                errno = 0;
                continue;
            }
            kind = S_ISREG(status.st_mode)   ? FileKind::regular
                   : S_ISDIR(status.st_mode) ? FileKind::directory
                   : S_ISLNK(status.st_mode) ? FileKind::symbolicLink
                                             : FileKind::other;
            break;
        }
        default: break;
        }
        entries.push_back({std::string(name), kind});
        errno = 0;
    }
    if (errno != 0) throw FileError(FileError::Kind::system, path, errno);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

std::string currentDirectory() {
    std::string directory(4096, '\0');
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) throw FileError(FileError::Kind::system, ".", errno);
        directory.resize(directory.size() * 2);
    }
    directory.resize(directory.find('\0'));
    return directory;
}

std::string joinPath(std::string_view base, std::string_view name) {
    std::string out(base);
    if (out.empty()) return std::string(name);
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string normalizedPath(std::string_view path, std::string_view base) {
    std::vector<std::string_view> segments;
    auto walk = [&segments](std::string_view rest) {
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view segment = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (segment.empty() || segment == ".") continue;
            if (segment == "..") {
                if (!segments.empty()) segments.pop_back();
                continue;
            }
            segments.push_back(segment);
        }
    };
    if (path.empty() || path.front() != '/') walk(base);
    walk(path);
    std::string normalized;
    for (auto segment : segments) {
        normalized += '/';
        normalized += segment;
    }
    return normalized.empty() ? "/" : normalized;
}

}  // namespace karvel
