#pragma once

#include <string>

#include "contract/SemanticVersion.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// Which installed version of a source is active; kept in the source's "current.json".
struct InstalledSourceState {
    std::string sourceID;
    SemanticVersion activeVersion{0, 0, 0};

    bool operator==(const InstalledSourceState&) const = default;

    static InstalledSourceState fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
