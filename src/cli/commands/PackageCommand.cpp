#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/Commands.h"
#include "cli/PackageAdmission.h"
#include "platform/Crypto.h"

namespace karvel::cli {

// package <file> <public-key-base64>: the package verifies with the key and
// would be admitted as a running source.
void runPackageCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // Decoded before the package is opened, so a mistyped key costs no file access.
    const auto publicKey = base64Decode(arguments.at(2));
    if (!publicKey) throw CLIError::invalidPublicKey();
    const SourcePackage package = packageFileLoader().load(arguments.at(1), context.fileSystem);
    checkPackageAdmission(package, *publicKey);
    context.output.printLine("valid admissible package: " + package.manifest.id + " " +
                             package.manifest.version.description());
}

}  // namespace karvel::cli
