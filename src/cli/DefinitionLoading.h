#pragma once

#include <string>

#include "declarative/DeclarativeSourceDefinition.h"
#include "platform/FileSystem.h"

namespace karvel::cli {

/// Decodes the declarative definition in the file at `path`. The file is read
/// only as a regular, non-link file of at most `definitionFileLimit` bytes, so a
/// FIFO or a device fails at once instead of blocking or reading without end.
/// Throws the CLIError of the file check, the platform's file or JSON error, or
/// the JSONDecodingError of a shape fault. Decoding does not validate.
DeclarativeSourceDefinition loadDefinition(FileSystem& fileSystem, const std::string& path);

}  // namespace karvel::cli
