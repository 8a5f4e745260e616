#include "mihon-migration/MihonConversionDraft.h"

namespace karvel {

MihonConversionDraft MihonConversionDraft::fromJSON(const JSONField& field) {
    MihonConversionDraft draft;
    draft.manifestDraft = MihonManifestDraft::fromJSON(field["manifestDraft"]);
    draft.reviewReasons = field["reviewReasons"].list<MihonManualReason>(
        [](const JSONField& element) { return element.enumeration<MihonManualReason>(mihonManualReasonFromRaw); });
    draft.definition = DeclarativeSourceDefinition::fromJSON(field["definition"]);
    return draft;
}

JSONValue MihonConversionDraft::toJSON() const {
    JSONValue::Array reasons;
    reasons.reserve(reviewReasons.size());
    for (auto reason : reviewReasons) reasons.emplace_back(rawValue(reason));
    JSONValue::Object members;
    members.emplace_back("manifestDraft", manifestDraft.toJSON());
    members.emplace_back("reviewReasons", JSONValue(std::move(reasons)));
    members.emplace_back("definition", definition.toJSON());
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
