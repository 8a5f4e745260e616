#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/Error.h"

namespace karvel {

/// A failure of the file helpers. `system` carries errno and describes itself as
/// "<path>: <strerror text>"; the other kinds are mapped by callers to their own
/// error values (their description here is only a fallback).
class FileError : public Error {
public:
    enum class Kind { notRegularFile, tooLarge, alreadyExists, cannotCreate, system };
    FileError(Kind kind, std::string path, int code = 0)
        : kind_(kind), path_(std::move(path)), code_(code) {}
    /// A file over the limit, with the size found: what fstat told, or at least
    /// limit+1 for a file that grew while it was read.
    static FileError tooLarge(std::string path, std::int64_t size) {
        FileError error(Kind::tooLarge, std::move(path));
        error.size_ = size;
        return error;
    }
    Kind kind() const noexcept { return kind_; }
    const std::string& path() const noexcept { return path_; }
    int code() const noexcept { return code_; }
    /// The size a `tooLarge` file was found to have (0 for other kinds).
    std::int64_t size() const noexcept { return size_; }
    std::string description() const override;

private:
    Kind kind_;
    std::string path_;
    int code_;
    std::int64_t size_ = 0;
};

/// What fstat told of an opened file.
struct FileFacts {
    std::int64_t size = 0;
    mode_t mode = 0;  // permission bits only
    /// Together they name the file itself, whatever path reached it.
    dev_t device = 0;
    ino_t inode = 0;
};

/// Reads a regular, non-link file of at most `maximumBytes`: opened with
/// O_NOFOLLOW|O_NONBLOCK, checked with fstat on the descriptor, and read up to
/// limit+1 bytes so a growing file is caught. A link, directory, FIFO, device or
/// missing path is `notRegularFile`; a larger file is `tooLarge`. `facts` is
/// filled for every regular file opened, a larger one included.
std::string readRegularFile(const std::string& path, std::int64_t maximumBytes,
                            FileFacts* facts = nullptr);

/// Creates a new file holding `bytes`, never replacing anything (a dangling link
/// counts as existing): written to a temporary file beside it, then moved into
/// place with RENAME_NOREPLACE, so a failure leaves nothing behind. Missing
/// parent directories are created. `ownerOnly` gives mode 0600 whatever the
/// umask; otherwise the mode is 0666 less the umask.
/// Throws `alreadyExists`, `cannotCreate` or `system` (parent directories).
void writeNewFile(const std::string& path, std::string_view bytes, bool ownerOnly = false);

/// Replaces (or creates) a file atomically through a temporary file and rename,
/// both flushed to the device, so a crash leaves the old file or the new one.
/// Missing parent directories are created.
void replaceFile(const std::string& path, std::string_view bytes, bool ownerOnly = false);

/// Creates a directory and its missing parents (mode 0777 less the umask).
void createDirectories(const std::string& path);
/// Creates a directory with mode 0700 whatever the umask, and its missing parents
/// as `createDirectories` does. A directory already at the path is left as it is.
/// Throws `system`.
void createOwnerOnlyDirectory(const std::string& path);

enum class FileKind { missing, regular, directory, symbolicLink, other };
/// The kind of what is at `path`, without following a final link.
FileKind fileKind(const std::string& path);

/// One name in a directory and the kind of what it names (a link is a link).
struct DirectoryEntry {
    std::string name;
    FileKind kind = FileKind::other;
    bool operator==(const DirectoryEntry&) const = default;
};

/// The entries of the directory at `path`, sorted by bytes, without "." and "..";
/// `includeHidden` keeps names beginning with ".". A final link is not followed.
/// Kinds come from the listing itself where the file system gives them, so a walk
/// of thousands of files makes no stat call per entry; an entry that vanishes
/// before its kind is known is left out. Throws `system`.
std::vector<DirectoryEntry> listDirectory(const std::string& path, bool includeHidden = false);

/// The absolute path of the working directory. Throws `system`.
std::string currentDirectory();

/// `path` made absolute against `base` (itself absolute) when it is relative,
/// with "." and ".." segments resolved by text alone and repeated or trailing
/// "/" dropped; no link is looked at. ".." above the root stays at "/".
std::string normalizedPath(std::string_view path, std::string_view base);

/// Joins two path pieces with one "/".
std::string joinPath(std::string_view base, std::string_view name);

}  // namespace karvel
