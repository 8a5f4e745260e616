/*
 * Gives the default FileSystem methods their real behaviour: most forward to the free helpers of
 * Files.h, while attributes, exists, moveNoReplace and removeAll call the system directly and turn
 * errno into FileError. systemFileSystem hands out one shared instance, and tests override the
 * virtual methods instead.
 */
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
    // Keeps the permission bits with setuid, setgid and sticky, dropping the file-type bits.
    result.permissions = status.st_mode & 07777;
    if (S_ISLNK(status.st_mode)) result.kind = FileKind::symbolicLink;
    else if (S_ISREG(status.st_mode)) result.kind = FileKind::regular;
    else if (S_ISDIR(status.st_mode)) result.kind = FileKind::directory;
    else result.kind = FileKind::other;
    return result;
}

bool FileSystem::exists(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return true;
    // Any other failure, such as EACCES on a parent, counts as existing so the caller's next check
    // reports the reason.
    return errno != ENOENT && errno != ENOTDIR;
}

std::string FileSystem::readRegularFile(const std::string& path, std::int64_t maximumBytes, FileFacts* facts) {
    return karvel::readRegularFile(path, maximumBytes, facts);
}

void FileSystem::createDirectories(const std::string& path) {
    karvel::createDirectories(path);
}

void FileSystem::createOwnerOnlyDirectory(const std::string& path) {
    karvel::createOwnerOnlyDirectory(path);
}

void FileSystem::writeNewFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    karvel::writeNewFile(path, bytes, ownerOnly);
}

void FileSystem::replaceFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    karvel::replaceFile(path, bytes, ownerOnly);
}

void FileSystem::moveNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the check for an existing target and the move one atomic step; a file
    // system that rejects the flag ends as a system error with its errno.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    // ENOTEMPTY comes from a non-empty directory at the target; both codes map to alreadyExists.
    if (error == EEXIST || error == ENOTEMPTY) throw FileError(FileError::Kind::alreadyExists, to);
    throw FileError(FileError::Kind::system, to, error);
}

void FileSystem::removeAll(const std::string& path) {
    std::error_code error;
    // The error_code overload reports failure instead of throwing, and remove_all treats a missing
    // path as nothing to do.
    std::filesystem::remove_all(path, error);
    if (error) throw FileError(FileError::Kind::system, path, error.value());
}

std::vector<DirectoryEntry> FileSystem::list(const std::string& path, bool includeHidden) {
    return listDirectory(path, includeHidden);
}

std::string FileSystem::currentDirectory() { return karvel::currentDirectory(); }

FileSystem& systemFileSystem() {
    static FileSystem fileSystem;
    return fileSystem;
}

}  // namespace karvel
