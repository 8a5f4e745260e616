#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/SourceCapability.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// The manifest facts derived from a Mihon source.
struct MihonManifestDraft {
    /// Proposed source identifier.
    std::string idCandidate;
    std::optional<std::string> name;
    /// The language literal as written.
    std::optional<std::string> language;
    /// An https base URL.
    std::optional<URL> baseURL;
    /// Lower-case hosts, unique, sorted.
    std::vector<std::string> allowedDomains;
    /// Written in declaration order.
    std::set<SourceCapability> capabilities;

    bool operator==(const MihonManifestDraft&) const = default;

    static MihonManifestDraft fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
