#include "mihon-migration/MihonSourceAnalysis.h"

namespace karvel {

namespace {

JSONValue stringArray(const std::vector<std::string>& texts) {
    JSONValue::Array array;
    array.reserve(texts.size());
    for (const auto& text : texts) array.emplace_back(text);
    return JSONValue(std::move(array));
}

template <class E>
JSONValue rawValueArray(const std::vector<E>& values) {
    JSONValue::Array array;
    array.reserve(values.size());
    for (auto value : values) array.emplace_back(rawValue(value));
    return JSONValue(std::move(array));
}

}  // namespace

MihonSourceAnalysis MihonSourceAnalysis::fromJSON(const JSONField& field) {
    MihonSourceAnalysis analysis;
    analysis.inputPaths = field["inputPaths"].strings();
    if (auto className = field.optional("className")) analysis.className = className->string();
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
    JSONValue::Object members;
    members.emplace_back("inputPaths", stringArray(inputPaths));
    if (className) members.emplace_back("className", *className);
    members.emplace_back("supertypes", stringArray(supertypes));
    members.emplace_back("classification", rawValue(classification));
    members.emplace_back("operationCoverage", operationCoverage.toJSON());
    members.emplace_back("features", rawValueArray(features));
    members.emplace_back("manualReasons", rawValueArray(manualReasons));
    members.emplace_back("manifestDraft", manifestDraft.toJSON());
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
