#include <string>
#include <vector>

#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "contract/AppConfiguration.h"
#include "contract/SourceManifest.h"

namespace karvel::cli {

// manifest <manifest.json>: decodes and validates a manifest for this app.
void runManifestCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // Read as a regular file within a limit, so a device or a huge file fails at once.
    const auto manifest = decodeJSONFile<SourceManifest>(context.fileSystem, arguments.at(1), manifestFileLimit);
    appManifestValidator().validate(manifest);
    context.output.printLine("valid manifest: " + manifest.id + " " + manifest.version.description());
}

}  // namespace karvel::cli
