#include "declarative/RequestStepDefinition.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

RequestStepDefinition RequestStepDefinition::fromJSON(const JSONField& field) {
    RequestStepDefinition step;
    step.id = field["id"].string();
    step.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    step.format = decodeDocumentFormat(field["format"]);
    step.record = optionalString(field, "record");
    auto extract = field["extract"];
    for (const auto& member : extract.object())
        step.extract.insert_or_assign(member.first, ExtractionRule::fromJSON(extract[member.first]));
    return step;
}

JSONValue RequestStepDefinition::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    object.set("id", id);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeDocumentFormat(format));
    setValue(object, "record", record);
    JSONValue::Object rules;
    for (const auto& [name, rule] : extract) rules.emplace_back(name, rule.toJSON());
    object.set("extract", JSONValue::object(std::move(rules)));
    return object;
}

}  // namespace karvel
