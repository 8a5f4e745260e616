#include "cli/KeyFiles.h"

#include <cerrno>

#include "cli/CLIError.h"
#include "cli/Output.h"
#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "platform/Text.h"

namespace karvel::cli {

namespace {

bool isOwnerOnly(mode_t mode) { return (mode & 077) == 0; }

// Whether what is at `path` (not following a final link) is a key file the
// rules allow; used only to order errors when the file could not be opened.
bool looksLikeSecureKeyFile(FileSystem& fileSystem, const std::string& path) {
    std::optional<FileAttributes> attributes;
    try {
        attributes = fileSystem.attributes(path);
    } catch (const FileError&) {
        return false;
    }
    return attributes && attributes->kind == FileKind::regular &&
           attributes->size <= privateKeyFileLimit && isOwnerOnly(attributes->permissions);
}

}  // namespace

Bytes readPrivateKeyFile(FileSystem& fileSystem, const std::string& path) {
    // The kind, size and permissions are taken from the opened descriptor, so
    // the file checked is the file read.
    FileFacts facts;
    std::string bytes;
    try {
        bytes = fileSystem.readRegularFile(path, privateKeyFileLimit, &facts);
    } catch (const FileError& error) {
        if (error.kind() != FileError::Kind::system || !looksLikeSecureKeyFile(fileSystem, path)) {
            throw CLIError::insecurePrivateKeyFile();
        }
        throw;  // a key file its owner may not read: the platform's error
    }
    if (!isOwnerOnly(facts.mode)) throw CLIError::insecurePrivateKeyFile();
    if (!text::isValidUTF8(bytes)) throw FileError(FileError::Kind::system, path, EILSEQ);

    auto key = base64Decode(text::trimView(bytes));
    if (!key) throw CLIError::invalidPrivateKey();
    return *std::move(key);
}

void printSigningKeyLines(Output& output, std::string_view publicKey) {
    const TrustedSigningKey key("generated", Bytes(publicKey));
    output.printLine("public key (base64): " + base64Encode(publicKey));
    output.printLine("public key fingerprint (sha256): " + TrustedSigningKeyPolicy::fingerprint(key));
}

void printRepositoryKeyLines(Output& output, std::string_view publicKey, const std::string& keyID) {
    const TrustedRepositoryKey key(keyID, Bytes(publicKey));
    output.printLine("repository public key (base64): " + base64Encode(publicKey));
    output.printLine("repository key fingerprint (sha256): " + TrustedRepositoryKeyPolicy::fingerprint(key));
}

}  // namespace karvel::cli
