/*
 * Loads one declarative definition from the first argument's path, validates it, and reports its
 * schema version.
 */
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/DefinitionLoading.h"
#include "cli/Output.h"
#include "declarative/DeclarativeDefinitionValidator.h"

namespace karvel::cli {

// definition <source.json>: decodes and validates a declarative definition.
void runDefinitionCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto definition = loadDefinition(context.fileSystem, arguments.at(1));
    const DeclarativeDefinitionValidator validator;
    // A failed validation throws, so the success line below appears only for a definition that
    // passed.
    validator.validate(definition);
    context.output.printLine("valid declarative definition: schema " + std::to_string(definition.schemaVersion));
}

}  // namespace karvel::cli
