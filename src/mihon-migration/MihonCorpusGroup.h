#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MihonSourceInput.h"

namespace karvel {

/// One extension directory of a Keiyoushi-style repository.
struct MihonCorpusGroup {
    /// The language directory's name, "/", and the extension directory's name.
    std::string id;
    /// The extension's Kotlin source files.
    std::vector<MihonSourceInput> inputs;
    /// Its `build.gradle.kts`; the corpus survey does not read it, theme profilers do.
    std::optional<MihonSourceInput> buildManifest;

    bool operator==(const MihonCorpusGroup&) const = default;
};

}  // namespace karvel
