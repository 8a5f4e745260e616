#include "cli/DefinitionLoading.h"

#include "cli/CLIFiles.h"

namespace karvel::cli {

DeclarativeSourceDefinition loadDefinition(const std::string& path) {
    return decodeJSONFile<DeclarativeSourceDefinition>(path, definitionFileLimit);
}

}  // namespace karvel::cli
