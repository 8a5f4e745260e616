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
    const auto report = MihonCorpusAnalyzer().analyze(groups, corpusRevision(arguments));
    context.output.printJSON(report.toJSON());
}

}  // namespace karvel::cli
