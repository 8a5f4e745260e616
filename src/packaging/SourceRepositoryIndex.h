#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packaging/SourceRepositoryEntry.h"
#include "platform/Date.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The catalogue a source repository publishes. Decoding checks shape only;
/// `RepositoryIndexValidator` holds the rules.
struct SourceRepositoryIndex {
    /// 1 (entries without summaries) or 2 (each entry with one).
    std::int64_t schemaVersion = 2;
    Date generatedAt;
    std::vector<SourceRepositoryEntry> entries;

    bool operator==(const SourceRepositoryIndex&) const = default;

    /// Dates are ISO 8601 text.
    static SourceRepositoryIndex fromJSON(const JSONField& field);
    JSONValue toJSON() const;
    /// The bytes published and signed: compact, keys sorted, "/" not escaped,
    /// dates floored to whole seconds.
    std::string encoded() const;
};

}  // namespace karvel
