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
    for (const auto& member : extract.object()) {
        // Each rule is decoded in place: looking every output up again by key would
        // make a large map cost quadratic time. A faulty rule is decoded once more
        // through its key, so the error names its whole path.
        ExtractionRule rule;
        try {
            rule = ExtractionRule::fromJSON(JSONField(member.second));
        } catch (const JSONDecodingError&) {
            rule = ExtractionRule::fromJSON(extract[member.first]);
        }
        step.extract.insert_or_assign(member.first, std::move(rule));
    }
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
