#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "cli/ThemeDrafts.h"

namespace karvel::cli {

// mihon-madara-draft <repository-root> <group-id>: the baseline definition of one
// Madara extension, with its selector configuration when it needs one. The site's
// name, language and address come from the build script.
void runMihonMadaraDraftCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto groups = loadCorpus(context.fileSystem, arguments[1], CorpusTheme::madara);
    const MihonCorpusGroup* group = findCorpusGroup(groups, arguments[2]);
    if (group == nullptr) throw CLIError::corpusGroupNotFound();
    context.output.printJSON(makeMadaraDraft(*group).toJSON());
}

}  // namespace karvel::cli
