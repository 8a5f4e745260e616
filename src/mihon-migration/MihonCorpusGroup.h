#pragma once

#include <cstddef>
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

/// The indices of `groups` in the order corpus reports list them: by id (NFC code
/// points), equal ids in the order given.
std::vector<std::size_t> corpusGroupOrder(const std::vector<MihonCorpusGroup>& groups);

}  // namespace karvel
