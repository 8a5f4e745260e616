#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "mihon-migration/MadaraSourceProfiler.h"

namespace karvel::cli {

// mihon-madara-corpus <repository-root> [revision]: the profile of every Madara
// extension of a Keiyoushi-style repository; the first that fails ends the command.
void runMihonMadaraCorpusCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto groups = loadCorpus(context.fileSystem, arguments[1], CorpusTheme::madara);
    context.output.printJSON(MadaraSourceProfiler().profileCorpus(groups, corpusRevision(arguments)).toJSON());
}

}  // namespace karvel::cli
