/*
 * Maps filter kinds to their raw names and back, and codes filter definitions together with their
 * options. fromJSON requires "id", "title" and "kind", treats a missing "options" as empty and a
 * missing "isHidden" as false, and reads "defaultValue" only when present. toJSON always writes
 * "options" and "isHidden" but leaves out a missing default.
 */
#include "contract/SourceFilterDefinition.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

std::string_view rawValue(SourceFilterDefinition::Kind kind) noexcept {
    switch (kind) {
    case SourceFilterDefinition::Kind::text: return "text";
    case SourceFilterDefinition::Kind::select: return "select";
    case SourceFilterDefinition::Kind::toggle: return "toggle";
    }
    // Reached only for a value outside the declared kinds, which gives an empty name.
    return {};
}

std::optional<SourceFilterDefinition::Kind> SourceFilterDefinition::kindFromRaw(
    std::string_view text) noexcept {
    if (text == "text") return Kind::text;
    if (text == "select") return Kind::select;
    if (text == "toggle") return Kind::toggle;
    // Any other spelling, including a different letter case such as "Select", gives nullopt.
    return std::nullopt;
}

bool SourceFilterDefinition::Option::operator==(const Option& other) const {
    return sameText(value, other.value) && sameText(title, other.title);
}

SourceFilterDefinition::Option SourceFilterDefinition::Option::fromJSON(const JSONField& field) {
    Option option;
    option.value = field["value"].string();
    option.title = field["title"].string();
    return option;
}

JSONValue SourceFilterDefinition::Option::toJSON() const {
    return JSONValue::object({{"value", value}, {"title", title}});
}

bool SourceFilterDefinition::operator==(const SourceFilterDefinition& other) const {
    // Options are compared element by element in order, so the same options in a different order
    // make the definitions unequal.
    return sameText(id, other.id) && sameText(title, other.title) && kind == other.kind &&
           options == other.options && sameText(defaultValue, other.defaultValue) &&
           isHidden == other.isHidden;
}

SourceFilterDefinition SourceFilterDefinition::fromJSON(const JSONField& field) {
    SourceFilterDefinition definition;
    definition.id = field["id"].string();
    definition.title = field["title"].string();
    definition.kind = field["kind"].enumeration<Kind>(kindFromRaw);
    if (auto options = field.optional("options")) {
        // Each element is read with Option::fromJSON, so every option needs both "value" and
        // "title".
        definition.options = options->list<Option>(Option::fromJSON);
    }
    if (auto value = field.optional("defaultValue")) definition.defaultValue = value->string();
    // When "isHidden" is missing, the member initializer keeps the value false.
    if (auto hidden = field.optional("isHidden")) definition.isHidden = hidden->boolean();
    return definition;
}

JSONValue SourceFilterDefinition::toJSON() const {
    JSONValue::Array optionValues;
    optionValues.reserve(options.size());
    for (const auto& option : options) optionValues.push_back(option.toJSON());
    // "options" is written even when empty, so a definition read without options comes back with
    // an empty list.
    JSONObjectBuilder object({{"id", id},
                              {"title", title},
                              {"kind", rawValue(kind)},
                              {"options", JSONValue(std::move(optionValues))}});
    // The default is written only when one is set, which matches how fromJSON reads it.
    object.setIfPresent("defaultValue", defaultValue);
    object.set("isHidden", isHidden);
    return std::move(object).build();
}

}  // namespace karvel
