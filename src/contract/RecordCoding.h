#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

/// Small shared pieces of the contract records' equality and JSON coding.
namespace karvel::recordcoding {

using TextMap = std::map<std::string, std::string>;

/// Texts are equal when canonically equivalent; letter case counts.
bool sameText(std::string_view a, std::string_view b);
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b);
inline bool sameText(const std::string& a, const std::string& b) {
    return sameText(std::string_view(a), std::string_view(b));
}
bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b);
/// Maps compare by content: keys and values by canonical equivalence.
bool sameTextMap(const TextMap& a, const TextMap& b);

/// A URL text, read by the strict rule; relative references are accepted.
URL decodeURL(const JSONField& field);
std::optional<URL> decodeOptionalURL(const JSONField& object, std::string_view key);
/// A JSON object whose every value is text.
TextMap decodeTextMap(const JSONField& field);
/// Standard Base64 text.
std::string decodeBase64(const JSONField& field);

JSONValue encodeTexts(const std::vector<std::string>& texts);
JSONValue encodeTextMap(const TextMap& map);

inline void setOptional(JSONValue& object, std::string key, const std::optional<std::string>& value) {
    if (value) object.set(std::move(key), JSONValue(*value));
}
inline void setOptional(JSONValue& object, std::string key, const std::optional<double>& value) {
    if (value) object.set(std::move(key), JSONValue(*value));
}
inline void setOptional(JSONValue& object, std::string key, const std::optional<URL>& value) {
    if (value) object.set(std::move(key), JSONValue(value->text()));
}

}  // namespace karvel::recordcoding
