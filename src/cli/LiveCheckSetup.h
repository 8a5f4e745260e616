#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandContext.h"
#include "cli/LiveSourceStack.h"

namespace karvel::cli {

/// The most UTF-8 bytes a health query may hold once trimmed.
inline constexpr std::size_t maximumHealthQueryBytes = 256;

/// The query of a health run: the operand without white space and line breaks at
/// either end, holding 1 to 256 UTF-8 bytes; else `CLIError::invalidQuery()`.
std::string healthQuery(std::string_view operand);

/// The stack of a health run over `manifest` and `definition`, on a new ephemeral
/// transport from the context; throws the definition validator's error before
/// anything is sent. The context must outlive the stack.
LiveSourceStack makeHealthRunStack(SourceManifest manifest, DeclarativeSourceDefinition definition,
                                   CommandContext& context);

/// Runs the health check of a health-run stack with `query` and prints its report
/// (pretty, sorted keys, "/" as is, ISO 8601 dates). The run itself never fails.
void printHealthRun(LiveSourceStack& stack, const std::string& query, CommandContext& context);

/// Which checks a definition command makes before its first request.
enum class DefinitionRunKind {
    /// Decode the manifest and the definition; build the source.
    sourceOnly,
    /// Also validate the manifest, check the health query (operand 3) and build
    /// the image pipeline and probe.
    healthRun,
};

/// What a definition command runs on once its inputs passed.
struct DefinitionRun {
    LiveSourceStack stack;
    /// The trimmed query of a health run; empty otherwise.
    std::string healthQuery;
};

/// The steps every definition command takes before any request, in this order,
/// the first failure ending the command: decode the manifest (operand 1); for a
/// health run validate it; decode the definition (operand 2); for a health run
/// check the query (operand 3); build the stack, over a new ephemeral transport
/// from the context, which validates the definition. Both files are read through
/// the context's file system as regular, non-link files within their limits, so
/// a device or a FIFO fails at once. The context must outlive the run.
DefinitionRun prepareDefinitionRun(const std::vector<std::string>& arguments, DefinitionRunKind kind,
                                   CommandContext& context);

}  // namespace karvel::cli
