#include <string>
#include <vector>

#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/KeyFiles.h"
#include "platform/Crypto.h"

namespace karvel::cli {

namespace {

/// The key file is complete, but nobody saw its public lines: the file is kept
/// (deleting a key is the one thing worse) and the error says where it is.
class KeyLinesNotPrinted : public Error {
public:
    KeyLinesNotPrinted(std::string path, std::string cause)
        : path_(std::move(path)), cause_(std::move(cause)) {}
    std::string description() const override {
        return cause_ + "; the private key was written to " + path_ +
               ", but its public key lines were not printed";
    }

private:
    std::string path_;
    std::string cause_;
};

}  // namespace

// key-generate <private-key-file>: a new Ed25519 key in an owner-only file that
// must not exist yet, then its public key and fingerprint.
void runKeyGenerateCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const std::string& path = arguments.at(1);
    const auto key = Ed25519PrivateKey::generate(context.random);
    std::string text = base64Encode(key.raw());
    text += '\n';
    // Created exclusively, never through a link, mode 0600 whatever the umask;
    // a failed write leaves no file behind.
    writeOutputFile(context.fileSystem, path, text, /*ownerOnly=*/true);
    printSigningKeyLines(context.output, key.publicKey());
    try {
        context.output.flush();
    } catch (...) {
        throw KeyLinesNotPrinted(path, describeCurrentException());
    }
}

}  // namespace karvel::cli
