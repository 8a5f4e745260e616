/*
 * Decodes, encodes and compares ExtractionRule. fromJSON sets each of the nine fields only when
 * its key is present, and toJSON writes only fields that hold a value. An empty list therefore
 * round-trips as an empty array, while an absent one stays absent. Nested parts and alternatives
 * go through decodeRules and encodeRules, which call fromJSON and toJSON back for each element.
 */
#include "parsing/ExtractionRule.h"

#include <utility>

#include "parsing/CanonicalText.h"
#include "platform/JSONDecoding.h"

namespace karvel {

namespace {

// Each element of the array field is decoded as a whole ExtractionRule by fromJSON.
std::vector<ExtractionRule> decodeRules(const JSONField& field) {
    return field.list<ExtractionRule>([](const JSONField& f) { return ExtractionRule::fromJSON(f); });
}

JSONValue encodeRules(const std::vector<ExtractionRule>& rules) {
    JSONValue::Array elements;
    elements.reserve(rules.size());
    for (const auto& rule : rules) elements.push_back(rule.toJSON());
    return JSONValue::array(std::move(elements));
}

}  // namespace

// Text fields compare canonically through canonicaltext::same. The vectors use vector ==, which
// calls the elements' own operator==, so nested rules and transforms also compare their texts
// canonically.
bool ExtractionRule::operator==(const ExtractionRule& other) const {
    using canonicaltext::same;
    return same(path, other.path) && same(attribute, other.attribute) && same(attributes, other.attributes) &&
           same(constant, other.constant) && same(defaultValue, other.defaultValue) &&
           transforms == other.transforms && same(valueName, other.valueName) && parts == other.parts &&
           alternatives == other.alternatives;
}

// Keys absent from the JSON leave their fields nullopt, so a rule decoded from {} equals a
// default-constructed one.
ExtractionRule ExtractionRule::fromJSON(const JSONField& field) {
    ExtractionRule rule;
    if (auto f = field.optional("path")) rule.path = f->string();
    if (auto f = field.optional("attribute")) rule.attribute = f->string();
    if (auto f = field.optional("attributes")) rule.attributes = f->strings();
    if (auto f = field.optional("constant")) rule.constant = f->string();
    if (auto f = field.optional("defaultValue")) rule.defaultValue = f->string();
    if (auto f = field.optional("transforms")) {
        rule.transforms = f->list<ExtractionTransform>(
            [](const JSONField& element) { return ExtractionTransform::fromJSON(element); });
    }
    if (auto f = field.optional("valueName")) rule.valueName = f->string();
    if (auto f = field.optional("parts")) rule.parts = decodeRules(*f);
    if (auto f = field.optional("alternatives")) rule.alternatives = decodeRules(*f);
    return rule;
}

JSONValue ExtractionRule::toJSON() const {
    JSONValue::Object members;
    // Keys are written in declaration order, whatever order the input used.
    if (path) members.emplace_back("path", JSONValue(*path));
    if (attribute) members.emplace_back("attribute", JSONValue(*attribute));
    if (attributes) {
        // Each attribute name becomes a JSON string element, and an empty list still yields an
        // empty array.
        JSONValue::Array names(attributes->begin(), attributes->end());
        members.emplace_back("attributes", JSONValue::array(std::move(names)));
    }
    if (constant) members.emplace_back("constant", JSONValue(*constant));
    if (defaultValue) members.emplace_back("defaultValue", JSONValue(*defaultValue));
    if (transforms) {
        JSONValue::Array steps;
        steps.reserve(transforms->size());
        for (const auto& transform : *transforms) steps.push_back(transform.toJSON());
        members.emplace_back("transforms", JSONValue::array(std::move(steps)));
    }
    if (valueName) members.emplace_back("valueName", JSONValue(*valueName));
    // parts and alternatives encode recursively, one object per nested rule.
    if (parts) members.emplace_back("parts", encodeRules(*parts));
    if (alternatives) members.emplace_back("alternatives", encodeRules(*alternatives));
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
