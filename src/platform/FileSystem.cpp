#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace karvel {

std::optional<FileAttributes> FileSystem::attributes(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // A path below a regular file names nothing, just like a missing one.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw FileError(FileError::Kind::system, path, errno);
    }
    FileAttributes result;
    result.size = status.st_size;
    if (S_ISLNK(status.st_mode)) result.kind = FileKind::symbolicLink;
    else if (S_ISREG(status.st_mode)) result.kind = FileKind::regular;
    else if (S_ISDIR(status.st_mode)) result.kind = FileKind::directory;
    else result.kind = FileKind::other;
    return result;
}

std::string FileSystem::readRegularFile(const std::string& path, std::int64_t maximumBytes) {
    return karvel::readRegularFile(path, maximumBytes);
}

void FileSystem::createDirectories(const std::string& path) {
    karvel::createDirectories(path);
}

void FileSystem::writeNewFile(const std::string& path, std::string_view bytes) {
    karvel::writeNewFile(path, bytes);
}

void FileSystem::replaceFile(const std::string& path, std::string_view bytes) {
    karvel::replaceFile(path, bytes);
}

void FileSystem::moveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EEXIST || error == ENOTEMPTY) throw FileError(FileError::Kind::alreadyExists, to);
    throw FileError(FileError::Kind::system, to, error);
}

void FileSystem::removeAll(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) throw FileError(FileError::Kind::system, path, error.value());
}

FileSystem& systemFileSystem() {
    static FileSystem fileSystem;
    return fileSystem;
}

}  // namespace karvel
