#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "mihon-migration/KeiyoushiBuildManifestParser.h"
#include "mihon-migration/MadaraBaselineDefinitionFactory.h"
#include "mihon-migration/MadaraSelectorConfigurationParser.h"
#include "mihon-migration/MadaraSourceProfiler.h"

namespace karvel::cli {

// mihon-madara-draft <repository-root> <group-id>: the baseline definition of one
// Madara extension, with its selector configuration when it needs one. The site's
// name, language and address come from the build script.
void runMihonMadaraDraftCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto groups = loadCorpus(context.fileSystem, arguments[1], CorpusTheme::madara);
    const MihonCorpusGroup* group = findCorpusGroup(groups, arguments[2]);
    if (group == nullptr) throw CLIError::corpusGroupNotFound();

    const auto profile = MadaraSourceProfiler().profile(group->inputs);
    if (profile.compatibility == MadaraCompatibility::manualAdapterRequired) throw CLIError::draftUnavailable();
    // The walk keeps only extensions with a build script, so every group has one.
    const auto metadata = KeiyoushiBuildManifestParser().parse(group->buildManifest.value());
    const auto configuration = profile.compatibility == MadaraCompatibility::configurationRequired
                                   ? MadaraSelectorConfigurationParser().parse(group->inputs)
                                   : MadaraSelectorConfiguration::standard();
    const auto draft =
        MadaraBaselineDefinitionFactory().make(metadata.name, metadata.language, metadata.baseURL, configuration);
    context.output.printJSON(draft.toJSON());
}

}  // namespace karvel::cli
