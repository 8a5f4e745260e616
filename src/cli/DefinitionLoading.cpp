/*
 * Reads a declarative definition file through the shared JSON file decoder, capped at
 * definitionFileLimit bytes.
 */
#include "cli/DefinitionLoading.h"

#include "cli/CLIFiles.h"

namespace karvel::cli {

DeclarativeSourceDefinition loadDefinition(FileSystem& fileSystem, const std::string& path) {
    return decodeJSONFile<DeclarativeSourceDefinition>(fileSystem, path, definitionFileLimit);
}

}  // namespace karvel::cli
