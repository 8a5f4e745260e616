#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "mihon-migration/MangaThemesiaDraftGenerator.h"

namespace karvel::cli {

// mihon-mangathemesia-drafts <repository-root> [revision]: the baseline draft of
// every MangaThemesia extension that can have one, and why the others cannot.
void runMihonMangaThemesiaDraftsCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto groups = loadCorpus(context.fileSystem, arguments[1], CorpusTheme::mangaThemesia);
    context.output.printJSON(MangaThemesiaDraftGenerator().generate(groups, corpusRevision(arguments)).toJSON());
}

}  // namespace karvel::cli
