#include <string>
#include <vector>

#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "packaging/RepositoryIndexValidator.h"
#include "packaging/SourceRepositoryIndex.h"

namespace karvel::cli {

// repository <index.json>: decodes and validates an unsigned repository index.
void runRepositoryCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // Read as a regular file within a limit, so a device or a FIFO fails at once.
    const auto index = decodeJSONFile<SourceRepositoryIndex>(context.fileSystem, arguments.at(1),
                                                                 repositoryIndexFileLimit);
    RepositoryIndexValidator(5000).validate(index);
    context.output.printLine("valid repository v" + std::to_string(index.schemaVersion) + ": " +
              std::to_string(index.entries.size()) + " entries");
}

}  // namespace karvel::cli
