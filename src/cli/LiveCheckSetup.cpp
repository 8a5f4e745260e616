/*
 * Builds what live definition commands run on: a bounded health query, the decoded manifest and
 * definition, and a live source stack over a new ephemeral transport and the context's clock.
 * prepareDefinitionRun takes these steps in a fixed order, and printHealthRun runs the check and
 * prints its report.
 */
#include "cli/LiveCheckSetup.h"

#include <utility>

#include "contract/AppConfiguration.h"
#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "cli/DefinitionLoading.h"
#include "contract/SourceManifest.h"
#include "health/SourceHealthRunner.h"
#include "platform/Text.h"

namespace karvel::cli {

std::string healthQuery(std::string_view operand) {
    const std::string_view trimmed = text::trimView(operand);
    // The bound applies after trimming, so blanks around a 256-byte query still pass, while an
    // all-blank operand trims to empty and fails.
    if (trimmed.empty() || trimmed.size() > maximumHealthQueryBytes) throw CLIError::invalidQuery();
    return std::string(trimmed);
}

LiveSourceStack makeHealthRunStack(SourceManifest manifest, DeclarativeSourceDefinition definition,
                                   CommandContext& context) {
    return makeLiveSourceStack(std::move(manifest), std::move(definition),
                               context.makeTransport(URLSessionConfiguration::ephemeral()), context.clock,
                               LiveStackImages::healthRun);
}

void printHealthRun(LiveSourceStack& stack, const std::string& query, CommandContext& context) {
    // The stack's image probe is dereferenced here, so the stack must come from a health-run
    // build.
    const auto report = SourceHealthRunner(context.clock).run(*stack.source, query, *stack.imageProbe);
    context.output.printJSON(report.toJSON(DateCoding::iso8601), reportJSONOptions);
}

DefinitionRun prepareDefinitionRun(const std::vector<std::string>& arguments, DefinitionRunKind kind,
                                   CommandContext& context) {
    const bool healthRun = kind == DefinitionRunKind::healthRun;
    auto manifest = decodeJSONFile<SourceManifest>(context.fileSystem, arguments.at(1), manifestFileLimit);
    // The manifest is validated before the definition file is even read, so a bad manifest fails
    // first.
    if (healthRun) appManifestValidator().validate(manifest);
    auto definition = loadDefinition(context.fileSystem, arguments.at(2));
    // Source-only runs never look at operand 3 and carry an empty query.
    std::string query = healthRun ? healthQuery(arguments.at(3)) : std::string();
    return DefinitionRun{
        makeLiveSourceStack(std::move(manifest), std::move(definition),
                            context.makeTransport(URLSessionConfiguration::ephemeral()), context.clock,
                            healthRun ? LiveStackImages::healthRun : LiveStackImages::none),
        std::move(query)};
}

}  // namespace karvel::cli
