#include "cli/CLIFiles.h"

#include "cli/CLIError.h"
#include "platform/Files.h"

namespace karvel::cli {

std::string readRegularFile(const std::string& path, std::int64_t maximumBytes) {
    try {
        return karvel::readRegularFile(path, maximumBytes);
    } catch (const FileError& error) {
        switch (error.kind()) {
        case FileError::Kind::notRegularFile:
            throw CLIError::inputNotRegularFile();
        case FileError::Kind::tooLarge:
            throw CLIError::inputTooLarge();
        default:
            throw;
        }
    }
}

void writeNewFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    try {
        karvel::writeNewFile(path, bytes, ownerOnly);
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
