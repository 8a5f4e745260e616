#pragma once

#include <optional>
#include <string>

#include "contract/SemanticVersion.h"
#include "health/SourceHealthReport.h"
#include "platform/Date.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The host's record of one installed external source.
struct RegisteredSource {
    std::string sourceID;
    SemanticVersion activeVersion{0, 0, 0};
    /// The key identifier of the active version's signing identity.
    std::string signingKeyID;
    /// Whether the user lets the source run.
    bool isEnabled = true;
    /// When the source was first registered; kept until its record is removed.
    Date installedAt;
    /// When the record last changed.
    Date updatedAt;
    /// The latest health report of the active version.
    std::optional<SourceHealthReport> latestHealth;

    bool operator==(const RegisteredSource&) const = default;

    /// Dates, also the report's, as seconds since 2001-01-01T00:00:00Z.
    static RegisteredSource fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
