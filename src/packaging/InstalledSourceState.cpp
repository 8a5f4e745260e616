/*
 * Reads and writes the active-version record as a JSON object. fromJSON and toJSON use the same
 * sourceID and activeVersion keys, so a record round-trips.
 */
#include "packaging/InstalledSourceState.h"

#include "platform/JSONDecoding.h"

namespace karvel {

InstalledSourceState InstalledSourceState::fromJSON(const JSONField& field) {
    InstalledSourceState state;
    state.sourceID = field["sourceID"].string();
    state.activeVersion = SemanticVersion::fromJSON(field["activeVersion"]);
    return state;
}

JSONValue InstalledSourceState::toJSON() const {
    return JSONValue::object({{"sourceID", sourceID}, {"activeVersion", activeVersion.toJSON()}});
}

}  // namespace karvel
