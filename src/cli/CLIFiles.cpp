/*
 * Translates the platform FileSystem's errors for command-line input and output files into the
 * front end's CLIError kinds. Any FileError kind not mapped here passes through unchanged.
 */
#include "cli/CLIFiles.h"

#include "cli/CLIError.h"

namespace karvel::cli {

std::string readInputFile(FileSystem& fileSystem, const std::string& path, std::int64_t maximumBytes,
                          FileFacts* facts) {
    try {
        return fileSystem.readRegularFile(path, maximumBytes, facts);
    } catch (const FileError& error) {
        switch (error.kind()) {
        case FileError::Kind::notRegularFile:
            throw CLIError::inputNotRegularFile();
        case FileError::Kind::tooLarge:
            throw CLIError::inputTooLarge();
        // The bare throw rethrows the caught FileError itself, so unmapped kinds keep their
        // platform type and detail for the caller.
        default:
            throw;
        }
    }
}

void writeOutputFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes,
                     bool ownerOnly) {
    try {
        fileSystem.writeNewFile(path, bytes, ownerOnly);
    } catch (const FileError& error) {
        switch (error.kind()) {
        case FileError::Kind::alreadyExists:
            throw CLIError::outputAlreadyExists();
        case FileError::Kind::cannotCreate:
            throw CLIError::cannotWriteOutput();
        default:
            throw;
        }
    }
}

}  // namespace karvel::cli
