/*
 * Builds JSON values for dates, lists of texts and text maps, as the non-template helpers behind
 * the encoding rules.
 */
#include "platform/JSONEncoding.h"

namespace karvel {

JSONValue encodeDate(Date date, DateCoding coding) {
    if (coding == DateCoding::iso8601) return JSONValue(formatISO8601(date));
    return JSONValue(date.secondsSinceReference());
}

JSONValue encodeTexts(const std::vector<std::string>& texts) {
    JSONValue::Array elements;
    elements.reserve(texts.size());
    for (const auto& text : texts) elements.emplace_back(text);
    return JSONValue(std::move(elements));
}

JSONValue encodeTextMap(const std::map<std::string, std::string>& map) {
    JSONValue::Object members;
    members.reserve(map.size());
    // The map is walked in key order, so the members come out sorted by key.
    for (const auto& [key, value] : map) members.emplace_back(key, JSONValue(value));
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
