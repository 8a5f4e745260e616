#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/SourceInputs.h"
#include "mihon-migration/MangaThemesiaSourceProfiler.h"

namespace karvel::cli {

// mihon-mangathemesia-profile <source.kt> [support.kt ...]: how far a MangaThemesia
// theme source can be migrated without code.
void runMihonMangaThemesiaProfileCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const std::vector<std::string> paths(arguments.begin() + 1, arguments.end());
    const auto inputs = readSourceInputs(context.fileSystem, paths);
    context.output.printJSON(MangaThemesiaSourceProfiler().profile(inputs).toJSON());
}

}  // namespace karvel::cli
