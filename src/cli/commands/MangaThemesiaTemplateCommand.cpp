#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/Commands.h"
#include "mihon-migration/MangaThemesiaBaselineDefinitionFactory.h"
#include "platform/URL.h"

namespace karvel::cli {

// mangathemesia-template <name> <language> <base-url>: the baseline definition of a
// MangaThemesia site. Only text that is no URL reference at all is the usage error;
// the factory judges the name, the language and the URL.
void runMangaThemesiaTemplateCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto baseURL = URL::parse(arguments[3]);
    if (!baseURL) throw CLIError::usage();
    const auto draft = MangaThemesiaBaselineDefinitionFactory().make(arguments[1], arguments[2], *baseURL);
    context.output.printJSON(draft.toJSON());
}

}  // namespace karvel::cli
