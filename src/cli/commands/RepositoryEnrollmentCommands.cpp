#include <set>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/OptionParsing.h"
#include "distribution/RepositoryEnrollmentDescriptor.h"
#include "distribution/RepositoryEnrollmentDescriptorCodec.h"

// The commands that read and write repository enrollment files.

namespace karvel::cli {

// repository-enrollment <file.mangarepo>
void runRepositoryEnrollmentCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const std::string bytes = readInputFile(context.fileSystem, arguments.at(1), enrollmentFileLimit);
    const RepositoryEnrollmentPreview preview = RepositoryEnrollmentDescriptorCodec().decode(bytes);
    context.output.printLine("valid repository enrollment: " + preview.request.id);
    context.output.printLine("operator: " + preview.request.operatorName);
    context.output.printLine("fingerprint (sha256): " + preview.fingerprint);
}

// repository-enrollment-create <repository-id> <operator-name> <index-url> <domains>
//                              <key-id> <public-key> <output.mangarepo>
void runRepositoryEnrollmentCreateCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // Whether the address is https and on an allowed domain is the descriptor's
    // check; here it only has to be a URL.
    auto indexURL = URL::parse(arguments.at(3));
    if (!indexURL) throw CLIError::usage();
    auto publicKey = base64Decode(arguments.at(6));
    if (!publicKey) throw CLIError::usage();
    const std::vector<std::string> domains = parseDomainList(arguments.at(4));
    const RepositoryEnrollmentRequest request{
        .id = arguments.at(1),
        .operatorName = arguments.at(2),
        .indexURL = *std::move(indexURL),
        .allowedDomains = {domains.begin(), domains.end()},
        .keyID = arguments.at(5),
        .publicKey = *std::move(publicKey),
        .feedbackURL = std::nullopt,
    };
    const RepositoryEnrollmentDescriptor descriptor(request);
    const RepositoryEnrollmentDescriptorCodec codec;
    const std::string bytes = codec.encode(descriptor);
    // The link is made before the file is written, so a late failure leaves no
    // file behind.
    const URL link = codec.importURL(descriptor);
    writeOutputFile(context.fileSystem, arguments.at(7), bytes);
    context.output.printLine("created repository enrollment: " + descriptor.repositoryID);
    context.output.printLine("fingerprint (sha256): " + descriptor.keyFingerprint);
    context.output.printLine("import URL: " + link.text());
}

}  // namespace karvel::cli
