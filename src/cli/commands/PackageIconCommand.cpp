#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/PackageAdmission.h"

namespace karvel::cli {

// package-icon <file> <output.png>: the package's icon as a file of its own, so
// a repository can offer it without the whole package. The signature is not
// checked: the bytes are copied, never trusted.
void runPackageIconCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const SourcePackage package = packageFileLoader().load(arguments.at(1), context.fileSystem);
    if (!package.icon) throw CLIError::packageHasNoIcon(package.manifest.id);
    const std::string& outputPath = arguments.at(2);
    writeOutputFile(context.fileSystem, outputPath, *package.icon);
    context.output.printLine("wrote icon for " + package.manifest.id + ": " + outputPath + " (" +
                             std::to_string(package.icon->size()) + " bytes)");
    context.output.printLine("publish it beside the package and pass its address to");
    context.output.printLine("repository-create/--icon-url so catalogues can draw it without");
    context.output.printLine("downloading the whole package.");
}

}  // namespace karvel::cli
