#pragma once

#include <string>
#include <string_view>

#include "cli/Output.h"
#include "platform/Crypto.h"
#include "platform/FileSystem.h"

namespace karvel::cli {

/// Key files hold at most this many bytes: 44 Base64 characters, a line feed,
/// and room for blanks around them.
inline constexpr std::int64_t privateKeyFileLimit = 1'024;

/// The raw private-key bytes of a key file: a regular, non-link file of at most
/// 1,024 bytes with no group or other permission bits, holding standard Base64
/// with optional blanks and line breaks around it. The byte count is not checked
/// here; the signing components refuse unusable keys. Throws
/// `CLIError::insecurePrivateKeyFile()`, `CLIError::invalidPrivateKey()` or the
/// platform's FileError when the file cannot be read.
Bytes readPrivateKeyFile(FileSystem& fileSystem, const std::string& path);

/// "public key (base64): …" and "public key fingerprint (sha256): …".
void printSigningKeyLines(Output& output, std::string_view publicKey);

/// "repository public key (base64): …" and "repository key fingerprint (sha256): …".
void printRepositoryKeyLines(Output& output, std::string_view publicKey, const std::string& keyID);

}  // namespace karvel::cli
