#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/Files.h"

namespace karvel {

/// What lstat tells of a path.
struct FileAttributes {
    FileKind kind = FileKind::missing;
    std::int64_t size = 0;
    mode_t permissions = 0;  // permission bits only
};

/// Every file operation of the program, behind one seam so tests can fail any
/// step or race a check without root tricks. The defaults act on the real file
/// system through the platform helpers of Files.h; every failure is a FileError.
/// Nothing outside the platform touches files except through this.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// Without following a final link; nullopt when nothing is there. Throws
    /// when the path cannot be examined.
    virtual std::optional<FileAttributes> attributes(const std::string& path);
    /// Whether anything is at the path, following a final link: a dangling link
    /// names nothing. A path that cannot be examined counts as existing, so the
    /// caller goes on to a check that reports why.
    virtual bool exists(const std::string& path);
    /// A regular, non-link file of at most `maximumBytes` (see `readRegularFile`
    /// in Files.h); `facts` gets what fstat told of the opened file.
    virtual std::string readRegularFile(const std::string& path, std::int64_t maximumBytes,
                                        FileFacts* facts = nullptr);
    virtual void createDirectories(const std::string& path);
    /// See `createOwnerOnlyDirectory` in Files.h: mode 0700 whatever the umask.
    virtual void createOwnerOnlyDirectory(const std::string& path);
    /// A new file with its missing parents; never replaces anything
    /// (`alreadyExists`). `ownerOnly` gives mode 0600 from creation on.
    virtual void writeNewFile(const std::string& path, std::string_view bytes, bool ownerOnly = false);
    /// Atomically replaces or creates a file.
    virtual void replaceFile(const std::string& path, std::string_view bytes, bool ownerOnly = false);
    /// Moves a file or directory where nothing exists yet; an existing target,
    /// even an empty directory, is `alreadyExists`.
    virtual void moveNoReplace(const std::string& from, const std::string& to);
    /// Removes a file, link or directory tree; a missing path is no error.
    virtual void removeAll(const std::string& path);
    /// The entries of a directory, sorted by bytes (see `listDirectory`).
    virtual std::vector<DirectoryEntry> list(const std::string& path, bool includeHidden = false);
    /// The absolute path of the working directory.
    virtual std::string currentDirectory();
};

/// The real file system.
FileSystem& systemFileSystem();

}  // namespace karvel
