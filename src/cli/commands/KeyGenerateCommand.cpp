#include <string>
#include <vector>

#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/KeyFiles.h"
#include "platform/Crypto.h"

namespace karvel::cli {

// key-generate <private-key-file>: a new Ed25519 key in an owner-only file that
// must not exist yet, then its public key and fingerprint.
void runKeyGenerateCommand(const std::vector<std::string>& arguments) {
    const std::string& path = arguments.at(1);
    const auto key = Ed25519PrivateKey::generate();
    std::string text = base64Encode(key.raw());
    text += '\n';
    // Created exclusively, never through a link, mode 0600 whatever the umask;
    // a failed write leaves no file behind.
    writeNewFile(path, text, /*ownerOnly=*/true);
    printSigningKeyLines(key.publicKey());
}

}  // namespace karvel::cli
