#include <malloc.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "cli/Output.h"
#include "mihon-migration/MihonCorpusAnalyzer.h"

namespace karvel::cli {

namespace {

/// The survey lexes thousands of files one after another, each into a fresh token
/// buffer sized for the worst case. Left to itself the allocator hands the top of
/// the heap back to the system after nearly every file and asks for it again for
/// the next, and the page table work that costs outweighs the lexing. Keeping freed
/// memory for reuse (only pages actually touched are ever resident) takes a third
/// off a repository-wide run.
void keepFreedMemoryForReuse() {
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

}  // namespace

// mihon-corpus <repository-root> [revision]: how the extensions of a Keiyoushi-style
// repository classify and how many convert into declarative definitions.
void runMihonCorpusCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    keepFreedMemoryForReuse();
    const auto groups = loadCorpus(context.fileSystem, arguments[1], CorpusTheme::any);
    std::optional<std::string> revision;
    if (arguments.size() > 2) revision = arguments[2];
    const auto report = MihonCorpusAnalyzer().analyze(groups, revision);
    context.output.printJSON(report.toJSON());
}

}  // namespace karvel::cli
