#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "cli/Output.h"
#include "mihon-migration/MihonCorpusAnalyzer.h"

namespace karvel::cli {

// mihon-corpus <repository-root> [revision]: how the extensions of a Keiyoushi-style
// repository classify and how many convert into declarative definitions.
void runMihonCorpusCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto groups = loadCorpus(context.fileSystem, arguments[1], CorpusTheme::any);
    std::optional<std::string> revision;
    if (arguments.size() > 2) revision = arguments[2];
    const auto report = MihonCorpusAnalyzer().analyze(groups, revision);
    context.output.printJSON(report.toJSON());
}

}  // namespace karvel::cli
