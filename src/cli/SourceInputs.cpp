/*
 * Reads each given path into memory under the Kotlin source file limit and rejects any file that
 * is not UTF-8, keeping the order of the paths.
 */
#include "cli/SourceInputs.h"

#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "platform/Text.h"

namespace karvel::cli {

std::vector<MihonSourceInput> readSourceInputs(FileSystem& fileSystem, const std::vector<std::string>& paths) {
    std::vector<MihonSourceInput> inputs;
    inputs.reserve(paths.size());
    for (const auto& path : paths) {
        std::string contents = readInputFile(fileSystem, path, kotlinSourceFileLimit);
        // Checked file by file, so the first file that is not UTF-8 stops the call before any
        // later path is read.
        if (!text::isValidUTF8(contents)) throw CLIError::invalidUTF8();
        inputs.push_back(MihonSourceInput{path, std::move(contents)});
    }
    return inputs;
}

}  // namespace karvel::cli
