/*
 * Reads and writes a conversion draft as one JSON object. The manifest draft and the definition
 * are handed to their own fromJSON and toJSON, and this file handles only the review reasons, as a
 * list of raw-value strings.
 */
#include "mihon-migration/MihonConversionDraft.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MihonConversionDraft MihonConversionDraft::fromJSON(const JSONField& field) {
    MihonConversionDraft draft;
    draft.manifestDraft = MihonManifestDraft::fromJSON(field["manifestDraft"]);
    // Each element is matched through mihonManualReasonFromRaw, and the list keeps the order in
    // which it was read.
    draft.reviewReasons = field["reviewReasons"].list<MihonManualReason>(
        [](const JSONField& element) { return element.enumeration<MihonManualReason>(mihonManualReasonFromRaw); });
    draft.definition = DeclarativeSourceDefinition::fromJSON(field["definition"]);
    return draft;
}

JSONValue MihonConversionDraft::toJSON() const {
    return JSONValue::object({{"manifestDraft", manifestDraft.toJSON()},
                              {"reviewReasons", encodeList(reviewReasons)},
                              {"definition", definition.toJSON()}});
}

}  // namespace karvel
