#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/SourceInputs.h"
#include "mihon-migration/MihonSourceAnalyzer.h"

namespace karvel::cli {

// mihon-analyze <source.kt> [support.kt ...]: how far an extension can move to a
// declarative definition. Unlike the other reports, "/" is printed escaped.
void runMihonAnalyzeCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const std::vector<std::string> paths(arguments.begin() + 1, arguments.end());
    const auto inputs = readSourceInputs(context.fileSystem, paths);
    const auto analysis = MihonSourceAnalyzer().analyze(inputs);
    context.output.printJSON(analysis.toJSON(), escapedSlashReportJSONOptions);
}

}  // namespace karvel::cli
