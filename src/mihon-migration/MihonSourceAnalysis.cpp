/*
 * Converts a MihonSourceAnalysis to and from a JSON object, one key per field. fromJSON and toJSON
 * use the same key names, so an analysis written by one is read back by the other. Enumerations
 * travel as raw values, and the coverage and manifest draft use their own fromJSON and toJSON.
 * className is the only optional key.
 */
#include "mihon-migration/MihonSourceAnalysis.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MihonSourceAnalysis MihonSourceAnalysis::fromJSON(const JSONField& field) {
    MihonSourceAnalysis analysis;
    analysis.inputPaths = field["inputPaths"].strings();
    // A missing "className" key reads as no class. That matches toJSON, which leaves the key out
    // when className is empty.
    analysis.className = field.optional("className", &JSONField::string);
    analysis.supertypes = field["supertypes"].strings();
    analysis.classification =
        field["classification"].enumeration<MihonMigrationClassification>(mihonMigrationClassificationFromRaw);
    analysis.operationCoverage = MihonOperationCoverage::fromJSON(field["operationCoverage"]);
    analysis.features = field["features"].list<MihonFeature>(
        [](const JSONField& element) { return element.enumeration<MihonFeature>(mihonFeatureFromRaw); });
    analysis.manualReasons = field["manualReasons"].list<MihonManualReason>(
        [](const JSONField& element) { return element.enumeration<MihonManualReason>(mihonManualReasonFromRaw); });
    analysis.manifestDraft = MihonManifestDraft::fromJSON(field["manifestDraft"]);
    return analysis;
}

JSONValue MihonSourceAnalysis::toJSON() const {
    JSONObjectBuilder object({{"inputPaths", encodeTexts(inputPaths)}});
    // className is written only when present, so an analysis without a class has no "className"
    // key instead of a null one.
    object.setIfPresent("className", className);
    object.set("supertypes", encodeTexts(supertypes));
    object.set("classification", rawValue(classification));
    object.set("operationCoverage", operationCoverage.toJSON());
    object.set("features", encodeList(features));
    object.set("manualReasons", encodeList(manualReasons));
    object.set("manifestDraft", manifestDraft.toJSON());
    return std::move(object).build();
}

}  // namespace karvel
