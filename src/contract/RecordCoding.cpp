/*
 * Implements the recordcoding helpers. The text comparisons treat canonically equivalent strings
 * as equal, and the JSON helpers read URLs, text maps and Base64 from a JSONField and write text
 * lists and maps back. Decoding failures are reported through the field's fail call, so each error
 * is raised against the field that held the bad value.
 */
#include "contract/RecordCoding.h"

#include <algorithm>
#include <utility>

#include "platform/Crypto.h"
#include "platform/Text.h"

namespace karvel::recordcoding {

namespace {

using text::isASCII;

}  // namespace

// Fast path: byte-equal texts are equal without any normalization.
bool sameText(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // ASCII text is already in composed form, so differing bytes mean differing texts.
    if (isASCII(a) && isASCII(b)) return false;
    return text::canonicallyEqual(a, b);
}

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Two absent values are equal; an absent and a present one never are.
    return !a || sameText(*a, *b);
}

bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameText(a[i], b[i])) return false;
    }
    return true;
}

bool sameTextMap(const TextMap& a, const TextMap& b) {
    if (a.size() != b.size()) return false;
    bool sameKeys = true;
    // Walks both sorted maps in step, and because the sizes already match, right never runs past
    // b's end.
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first) {
            sameKeys = false;
            break;
        }
        // Values may still differ only in normal form, so they are compared canonically; a real
        // value mismatch under matching keys returns false at once.
        if (!sameText(left->second, right->second)) return false;
    }
    if (sameKeys) return true;
    // Keys written in different normal forms sort apart; compare the composed forms.
    auto composed = [](const TextMap& map) {
        std::vector<std::pair<std::string, std::string>> pairs;
        pairs.reserve(map.size());
        for (const auto& [key, value] : map) pairs.emplace_back(text::nfc(key), text::nfc(value));
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    };
    return composed(a) == composed(b);
}

URL decodeURL(const JSONField& field) {
    auto text = field.string();
    auto url = URL::parse(text);
    if (!url) field.fail("Invalid URL string.");
    return *std::move(url);
}

std::optional<URL> decodeOptionalURL(const JSONField& object, std::string_view key) {
    auto field = object.optional(key);
    if (!field) return std::nullopt;
    return decodeURL(*field);
}

TextMap decodeTextMap(const JSONField& field) {
    TextMap map;
    for (const auto& member : field.object()) {
        // Each value is read through field[name].string(), so a non-text value fails decoding;
        // keys are kept as written, so two keys equal only under normalization stay separate
        // entries.
        map.insert_or_assign(member.first, field[member.first].string());
    }
    return map;
}

std::string decodeBase64(const JSONField& field) {
    auto decoded = base64Decode(field.string());
    if (!decoded) field.fail("invalid Base64 text");
    return *std::move(decoded);
}

JSONValue encodeTexts(const std::vector<std::string>& texts) {
    JSONValue::Array elements;
    elements.reserve(texts.size());
    for (const auto& text : texts) elements.emplace_back(text);
    return JSONValue(std::move(elements));
}

JSONValue encodeTextMap(const TextMap& map) {
    JSONValue::Object members;
    members.reserve(map.size());
    // Members follow the map's byte order of keys.
    for (const auto& [key, value] : map) members.emplace_back(key, JSONValue(value));
    return JSONValue::object(std::move(members));
}

}  // namespace karvel::recordcoding
