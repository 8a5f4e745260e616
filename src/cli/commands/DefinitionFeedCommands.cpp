#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/LiveCheckSetup.h"
#include "cli/LiveFeedChecks.h"

namespace karvel::cli {

// definition-trace <manifest.json> <source.json> <query>: one query followed
// through search, details, chapters and pages. The query goes to the source as
// typed; a blank one browses by the engine's rule.
void runDefinitionTraceCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    DefinitionRun run = prepareDefinitionRun(arguments, DefinitionRunKind::sourceOnly, context);
    traceQuery(*run.stack.source, arguments.at(3), context.output);
}

// definition-updates <manifest.json> <source.json>: updates pages 1 and 2.
void runDefinitionUpdatesCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    DefinitionRun run = prepareDefinitionRun(arguments, DefinitionRunKind::sourceOnly, context);
    printUpdatesPages(*run.stack.source, context.output);
}

// definition-collections <manifest.json> <source.json>: page 1 of every shelf.
void runDefinitionCollectionsCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    DefinitionRun run = prepareDefinitionRun(arguments, DefinitionRunKind::sourceOnly, context);
    printShelves(*run.stack.source, context.output);
}

}  // namespace karvel::cli
