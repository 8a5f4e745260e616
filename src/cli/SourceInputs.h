#pragma once

#include <string>
#include <vector>

#include "mihon-migration/MihonSourceInput.h"
#include "platform/FileSystem.h"

namespace karvel::cli {

/// One input per path, in order, each path kept as typed: read as a regular,
/// non-link file of at most 2,097,152 bytes and required to be UTF-8. The first
/// failure ends the call (`CLIError` input errors or `invalidUTF8`).
std::vector<MihonSourceInput> readSourceInputs(FileSystem& fileSystem, const std::vector<std::string>& paths);

}  // namespace karvel::cli
