#pragma once

#include <string>

#include "cli/CommandContext.h"
#include "platform/Crypto.h"
#include "platform/FileSystem.h"

namespace karvel::cli {

/// Turns the project whose "orvane-publish.json" is at `configurationPath` into
/// a signed static repository in its output directory: the package, the icon,
/// the signed index, the enrollment file and the landing page, then prints the
/// four result lines. Every check, signature, link and page is made before the
/// first file is written, so a refused run leaves the directory as it was.
void runPublication(const std::string& configurationPath, CommandContext& context);

/// The 32 raw bytes of a publication key file at the resolved `path`: a regular,
/// non-link file of mode exactly 0600 holding standard Base64 between blanks.
/// Throws `PublicationCommandError` `insecurePrivateKey` or `invalidPrivateKey`
/// with the path, or the platform's FileError (a missing file). `facts` tells
/// which file was read.
Bytes readSigningKey(FileSystem& fileSystem, const std::string& path, FileFacts& facts);

}  // namespace karvel::cli
