#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace karvel {

/// What lstat tells of a path.
struct FileAttributes {
    FileKind kind = FileKind::missing;
    std::int64_t size = 0;
};

/// The file operations of package writing and installing, behind one seam so
/// tests can fail any step or race a check. The defaults act on the real file
/// system through the platform helpers; every failure is a FileError.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// Without following a final link; nullopt when nothing is there. Throws
    /// when the path cannot be examined.
    virtual std::optional<FileAttributes> attributes(const std::string& path);
    /// A regular, non-link file of at most `maximumBytes` (see `readRegularFile`).
    virtual std::string readRegularFile(const std::string& path, std::int64_t maximumBytes);
    virtual void createDirectories(const std::string& path);
    /// A new file; never replaces anything (`alreadyExists`).
    virtual void writeNewFile(const std::string& path, std::string_view bytes);
    /// Atomically replaces or creates a file.
    virtual void replaceFile(const std::string& path, std::string_view bytes);
    /// Moves a file or directory where nothing exists yet; an existing target,
    /// even an empty directory, is `alreadyExists`.
    virtual void moveNoReplace(const std::string& from, const std::string& to);
    /// Removes a file, link or directory tree; a missing path is no error.
    virtual void removeAll(const std::string& path);
};

/// The real file system.
FileSystem& systemFileSystem();

}  // namespace karvel
