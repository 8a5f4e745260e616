#pragma once

#include <string>

namespace karvel {

/// One Kotlin source file or build script handed to the Mihon readers.
struct MihonSourceInput {
    /// Where the file came from; used only for reporting.
    std::string path;
    std::string contents;

    bool operator==(const MihonSourceInput&) const = default;
};

}  // namespace karvel
