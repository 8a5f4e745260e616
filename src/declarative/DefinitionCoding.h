/*
 * Small helpers for decoding and encoding the shapes definition types share: optional records,
 * lists of records, optional scalars, text maps and the document format. Each optional decoder
 * returns nullopt only when the key is absent; a present key is handed to the decoder that reads
 * it, so any fault that decoder raises propagates. Each setter writes its key only when the value
 * is present.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/DocumentFormat.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

/// The few shapes every definition type reads and writes: optional records,
/// lists of records and text maps.
namespace karvel::definitioncoding {

using TextMap = std::map<std::string, std::string>;

template <class T>
std::optional<T> optionalRecord(const JSONField& object, std::string_view key) {
    // T must offer a static fromJSON taking a JSONField.
    if (auto field = object.optional(key)) return T::fromJSON(*field);
    return std::nullopt;
}

template <class T>
std::vector<T> records(const JSONField& field) {
    // Each element is decoded with T::fromJSON, in list order.
    return field.list<T>([](const JSONField& element) { return T::fromJSON(element); });
}

template <class T>
std::optional<std::vector<T>> optionalRecords(const JSONField& object, std::string_view key) {
    if (auto field = object.optional(key)) return records<T>(*field);
    return std::nullopt;
}

// Present keys are read with JSONField::string, so the key's value must be text.
inline std::optional<std::string> optionalString(const JSONField& object, std::string_view key) {
    if (auto field = object.optional(key)) return field->string();
    return std::nullopt;
}

inline std::optional<bool> optionalBool(const JSONField& object, std::string_view key) {
    if (auto field = object.optional(key)) return field->boolean();
    return std::nullopt;
}

inline std::optional<std::int64_t> optionalInteger(const JSONField& object, std::string_view key) {
    if (auto field = object.optional(key)) return field->integer();
    return std::nullopt;
}

/// A JSON object whose values are all texts.
TextMap textMap(const JSONField& field);
// Absent key gives nullopt; a present key is read as a whole text map.
std::optional<TextMap> optionalTextMap(const JSONField& object, std::string_view key);
JSONValue encodeTextMap(const TextMap& map);

template <class T>
JSONValue encodeRecords(const std::vector<T>& values) {
    JSONValue::Array array;
    array.reserve(values.size());
    // Each element is encoded with its own toJSON, in order.
    for (const auto& value : values) array.push_back(value.toJSON());
    return JSONValue::array(std::move(array));
}

template <class T>
void setRecord(JSONValue& object, std::string key, const std::optional<T>& value) {
    // An absent value leaves the key unset rather than writing null.
    if (value) object.set(std::move(key), value->toJSON());
}

template <class T>
void setRecords(JSONValue& object, std::string key, const std::optional<std::vector<T>>& values) {
    if (values) object.set(std::move(key), encodeRecords(*values));
}

template <class T>
void setValue(JSONValue& object, std::string key, const std::optional<T>& value) {
    if (value) object.set(std::move(key), JSONValue(*value));
}

// Decodes through documentFormatFromRaw as an enumeration field.
DocumentFormat decodeDocumentFormat(const JSONField& field);
JSONValue encodeDocumentFormat(DocumentFormat format);

inline void setTextMap(JSONValue& object, std::string key, const std::optional<TextMap>& map) {
    if (map) object.set(std::move(key), encodeTextMap(*map));
}

}  // namespace karvel::definitioncoding
