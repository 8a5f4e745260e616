#include "declarative/RequestStepDefinition.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

RequestStepDefinition RequestStepDefinition::fromJSON(const JSONField& field) {
    RequestStepDefinition step;
    step.id = field["id"].string();
    step.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    step.format = field["format"].enumeration<DocumentFormat>(documentFormatFromRaw);
    step.record = field.optional("record", &JSONField::string);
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
    JSONObjectBuilder object;
    object.set("id", id);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeJSON(format));
    object.setIfPresent("record", record);
    JSONValue::Object rules;
    for (const auto& [name, rule] : extract) rules.emplace_back(name, rule.toJSON());
    object.set("extract", JSONValue::object(std::move(rules)));
    return std::move(object).build();
}

}  // namespace karvel
