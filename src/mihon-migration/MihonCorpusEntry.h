#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mihon-migration/MihonSourceAnalysis.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The survey's result for one extension.
struct MihonCorpusEntry {
    std::string id;
    /// The group's Kotlin inputs; the build script is not counted.
    std::int64_t fileCount = 0;
    /// Absent when the analysis failed.
    std::optional<MihonSourceAnalysis> analysis;
    bool convertsToDeclarativeDefinition = false;
    /// The failed analysis's error in its textual form; present only then.
    std::optional<std::string> diagnostic;

    bool operator==(const MihonCorpusEntry&) const = default;

    static MihonCorpusEntry fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
