#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "mihon-migration/MangaThemesiaSourceProfiler.h"

namespace karvel::cli {

// mihon-mangathemesia-corpus <repository-root> [revision]: the profile of every
// MangaThemesia extension of a Keiyoushi-style repository; an extension that cannot
// be profiled is reported with its diagnostic.
void runMihonMangaThemesiaCorpusCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto groups = loadCorpus(context.fileSystem, arguments[1], CorpusTheme::mangaThemesia);
    context.output.printJSON(MangaThemesiaSourceProfiler().profileCorpus(groups, corpusRevision(arguments)).toJSON());
}

}  // namespace karvel::cli
