/*
 * Reads the Kotlin files named after the command word and prints the converter's declarative draft
 * as JSON.
 */
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/SourceInputs.h"
#include "mihon-migration/MihonParsedHTTPSourceConverter.h"

namespace karvel::cli {

// mihon-convert <source.kt> [support.kt ...]: the declarative draft of a simple
// ParsedHttpSource.
void runMihonConvertCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // Every argument after the command name is a path, kept in the order given.
    const std::vector<std::string> paths(arguments.begin() + 1, arguments.end());
    const auto inputs = readSourceInputs(context.fileSystem, paths);
    // Reading or conversion errors propagate, so nothing is printed unless a whole draft was made.
    const auto draft = MihonParsedHTTPSourceConverter().convert(inputs);
    context.output.printJSON(draft.toJSON());
}

}  // namespace karvel::cli
