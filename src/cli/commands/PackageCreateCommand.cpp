/*
 * Builds a signed source package from a manifest, a payload and a private key. It then checks that
 * the host would admit the package under the public key derived from that same private key, and
 * only after that writes the archive. Every input file and option is read before signing, so a bad
 * path or option fails before any signing work. The hashes printed at the end come from the
 * manifest inside the signed package.
 */
#include <span>
#include <string>
#include <vector>

#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/KeyFiles.h"
#include "cli/OptionParsing.h"
#include "cli/PackageAdmission.h"
#include "contract/SourceManifest.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/SourcePackageSigner.h"

namespace karvel::cli {

// package-create <manifest.json> <payload> <private-key-file> <output> [--icon f] [--filters f]:
// signs a package, proves it would be admitted, and only then writes it.
void runPackageCreateCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const auto manifest = decodeJSONFile<SourceManifest>(context.fileSystem, arguments.at(1), manifestFileLimit);
    const Bytes payload = readInputFile(context.fileSystem, arguments.at(2), payloadFileLimit);
    const Bytes privateKey = readPrivateKeyFile(context.fileSystem, arguments.at(3));
    // Options begin at index 5, after the command name and the four positional arguments.
    const ResourceOptions resources = parseResourceOptions(context.fileSystem, std::span(arguments).subspan(5));

    const SourcePackageSigner signer;
    const SourcePackage package =
        signer.sign(manifest, payload, resources.icon, resources.filters, privateKey);
    // The public key is derived from the private key, so admission is checked against the very key
    // a verifier of this package would use.
    const Bytes publicKey = signer.publicKey(privateKey);
    // Runs before the writer is built, so a package the host would refuse never reaches the output
    // path.
    checkPackageAdmission(package, publicKey);

    const ArchivedSourcePackageWriter writer(ArchivedSourcePackageWriter::Limits{}, context.clock,
                                             context.fileSystem);
    writer.write(package, arguments.at(4));

    const SourceManifest& signedManifest = package.manifest;
    context.output.printLine("created package: " + signedManifest.id + " " + signedManifest.version.description());
    // This line appears only when an icon was packaged; value_or prints an empty hash if the
    // signed manifest carries none.
    if (package.icon) context.output.printLine("  icon.png: " + signedManifest.iconHash.value_or(""));
    if (package.filters) context.output.printLine("  filters.json: " + signedManifest.filtersHash.value_or(""));
    printSigningKeyLines(context.output, publicKey);
}

}  // namespace karvel::cli
