#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/SourceInputs.h"
#include "mihon-migration/MadaraSourceProfiler.h"

namespace karvel::cli {

// mihon-madara-profile <source.kt> [support.kt ...]: how far a Madara theme source
// can be migrated without code.
void runMihonMadaraProfileCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const std::vector<std::string> paths(arguments.begin() + 1, arguments.end());
    const auto inputs = readSourceInputs(context.fileSystem, paths);
    context.output.printJSON(MadaraSourceProfiler().profile(inputs).toJSON());
}

}  // namespace karvel::cli
