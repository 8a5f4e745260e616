#include "declarative/DefinitionCoding.h"

namespace karvel::definitioncoding {

TextMap textMap(const JSONField& field) {
    TextMap map;
    for (const auto& member : field.object()) map[member.first] = field[member.first].string();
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
