#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/JSONDecoding.h"

namespace karvel::cli {

// Byte limits of the files the commands read.
inline constexpr std::int64_t manifestFileLimit = 262'144;
inline constexpr std::int64_t definitionFileLimit = 8'388'608;
inline constexpr std::int64_t repositoryIndexFileLimit = 33'554'432;  // the `repository` command
inline constexpr std::int64_t kotlinSourceFileLimit = 2'097'152;      // also build.gradle.kts
inline constexpr std::int64_t enrollmentFileLimit = 65'536;
inline constexpr std::int64_t indexToSignFileLimit = 2'097'152;
inline constexpr std::int64_t signedIndexFileLimit = 3'145'728;  // repository-update and -verify
inline constexpr std::int64_t payloadFileLimit = 8'388'608;
inline constexpr std::int64_t resourceFileLimit = 262'144;  // --icon and --filters

/// Reads a file named on the command line: the bytes of a regular, non-link
/// file of at most `maximumBytes` (a file of exactly the limit is read). Throws
/// `CLIError::inputNotRegularFile()` for a link, directory, FIFO, device or
/// missing path, `CLIError::inputTooLarge()` for a larger file, and the
/// platform's FileError for other read failures. `facts` gets what fstat told
/// of the file that was read.
std::string readInputFile(FileSystem& fileSystem, const std::string& path, std::int64_t maximumBytes,
                          FileFacts* facts = nullptr);

/// Reads a JSON document through `readInputFile` and decodes it with
/// `decode(const JSONField&)`. A file that is not valid JSON fails with the
/// platform's JSON error; a shape fault with JSONDecodingError. The caller's
/// limit keeps a device or an endless file from being read whole.
template <class Decode>
auto decodeJSONFile(FileSystem& fileSystem, const std::string& path, std::int64_t maximumBytes,
                    Decode&& decode) {
    std::string text = readInputFile(fileSystem, path, maximumBytes);
    return decodeJSON(text, std::forward<Decode>(decode));
}

/// The same for a record with `static T fromJSON(const JSONField&)`.
template <class T>
T decodeJSONFile(FileSystem& fileSystem, const std::string& path, std::int64_t maximumBytes) {
    return decodeJSONFile(fileSystem, path, maximumBytes,
                          [](const JSONField& root) { return T::fromJSON(root); });
}

/// Writes a file the command creates: a new file holding `bytes`, with its
/// missing parent directories,
/// never replacing anything (a dangling link counts as existing). Throws
/// `CLIError::outputAlreadyExists()`, `CLIError::cannotWriteOutput()`, or the
/// platform's FileError when a parent directory cannot be made. `ownerOnly`
/// gives mode 0600 (key files); otherwise the default 0666 less the umask.
void writeOutputFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes,
                     bool ownerOnly = false);

}  // namespace karvel::cli
