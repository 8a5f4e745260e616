#include "declarative/DefinitionCoding.h"

namespace karvel::definitioncoding {

TextMap textMap(const JSONField& field) {
    TextMap map;
    // Members are read in place: looking each one up again by key would make a
    // large map cost quadratic time. Only a fault is looked up, for its path.
    for (const auto& member : field.object()) {
        if (!member.second.isString()) field[member.first].string();
        map[member.first] = member.second.string();
    }
    return map;
}

std::optional<TextMap> optionalTextMap(const JSONField& object, std::string_view key) {
    if (auto field = object.optional(key)) return textMap(*field);
    return std::nullopt;
}

JSONValue encodeTextMap(const TextMap& map) {
    JSONValue::Object members;
    members.reserve(map.size());
    for (const auto& [key, value] : map) members.emplace_back(key, JSONValue(value));
    return JSONValue::object(std::move(members));
}

DocumentFormat decodeDocumentFormat(const JSONField& field) {
    return field.enumeration<DocumentFormat>(documentFormatFromRaw);
}

JSONValue encodeDocumentFormat(DocumentFormat format) {
    return JSONValue(rawValue(format));
}

}  // namespace karvel::definitioncoding
