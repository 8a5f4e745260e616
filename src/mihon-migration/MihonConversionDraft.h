#pragma once

#include <vector>

#include "declarative/DeclarativeSourceDefinition.h"
#include "mihon-migration/MihonManifestDraft.h"
#include "mihon-migration/MihonManualReason.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A Mihon source turned into a declarative one: the facts for its manifest, what
/// a person must still review, and the definition. A starting point, not a
/// finished source.
struct MihonConversionDraft {
    MihonManifestDraft manifestDraft;
    /// In the producer's order; may be empty.
    std::vector<MihonManualReason> reviewReasons;
    DeclarativeSourceDefinition definition;

    bool operator==(const MihonConversionDraft&) const = default;

    /// All three keys are required; unknown keys are ignored.
    static MihonConversionDraft fromJSON(const JSONField& field);
    /// Always writes all three keys, "reviewReasons" even when empty.
    JSONValue toJSON() const;
};

}  // namespace karvel
