/*
 * Answers queries on a parsed JSON body by running JSON paths against a shared tree and turning
 * what they find into StructuredValue results or StructuredRecord views. Each query parses its
 * path text again through resolve, so a path that cannot be parsed acts just like one that finds
 * nothing. Records made from found values keep the tree alive through the shared owner. Only
 * arrays built by collecting segments are copied into a tree of their own.
 */
#include "parsing/JSONStructuredDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "contract/SourceError.h"
#include "parsing/JSONPath.h"
#include "parsing/StructuredDocument.h"

namespace karvel {

namespace {

/// What a path finds in `value`; the empty path finds the value itself.
std::optional<JSONPathValue> resolve(std::string_view path, const JSONValue& value) {
    // The empty path skips parsing, so a rule without a path reads the record's own value.
    if (path.empty()) return JSONPathValue(value);
    const auto segments = parseJSONPath(path);
    if (!segments) return std::nullopt;
    return evaluateJSONPath(*segments, value);
}

/// A number as an element of `.strings`: integral values within signed 64 bits
/// as integer text, every other number in its shortest round-trip form.
void appendNumberText(std::vector<std::string>& texts, double number) {
    char buffer[32];
    std::to_chars_result result;
    // The range test runs before the cast, because converting a double outside int64 is undefined;
    // 2^63 is excluded because it is exact yet one past the largest int64. NaN fails the trunc
    // test and takes the shortest form. Examples: 3.0 gives "3", 2.5 gives "2.5", 1e20 gives
    // "1e+20".
    if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(number));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, number);
    }
    texts.emplace_back(buffer, result.ptr);
}

/// The texts of an array's elements: texts as they are, numbers as text; other
/// elements are left out.
template <class Elements, class Access>
StructuredValue arrayValue(const Elements& elements, Access&& access) {
    std::vector<std::string> texts;
    texts.reserve(elements.size());
    for (const auto& element : elements) {
        // access maps an element to a tree value or null; a collected array nested inside a
        // collected array yields null and is skipped. Example: [1, "a", true, null] gives ["1",
        // "a"].
        const JSONValue* value = access(element);
        if (!value) continue;
        if (value->isString()) texts.push_back(value->string());
        else if (value->isNumber()) appendNumberText(texts, value->number());
    }
    return texts;
}

StructuredValue convert(const JSONPathValue& found) {
    if (found.isCollected()) {
        return arrayValue(found.collected(), [](const JSONPathValue& element) { return element.value(); });
    }
    const JSONValue& value = *found.value();
    switch (value.type()) {
    case JSONValue::Type::null:
        return std::monostate{};
    case JSONValue::Type::string:
        return value.string();
    case JSONValue::Type::array:
        return arrayValue(value.array(), [](const JSONValue& element) { return &element; });
    case JSONValue::Type::boolean:
        return value.boolean();
    case JSONValue::Type::number:
        return value.number();
    case JSONValue::Type::object:
        return std::monostate{};
    }
    // Reached only for a type value outside the listed cases.
    return std::monostate{};
}

/// A record of a value a path found. Values in the tree are shared; an array a
/// collecting segment made is materialised once, owned by the record.
StructuredRecord recordOf(const std::shared_ptr<const JSONValue>& owner, const JSONPathValue& found) {
    if (const JSONValue* value = found.value()) return StructuredRecord(JSONStructuredRecord(owner, *value));
    // A collected array lives in no tree, so it is copied, and the copy becomes both owner and
    // root.
    auto copy = std::make_shared<const JSONValue>(found.toJSON());
    // The reference is taken before the move; moving the shared_ptr leaves the pointee where it
    // is, so root stays valid after copy is emptied.
    const JSONValue& root = *copy;
    return StructuredRecord(JSONStructuredRecord(std::move(copy), root));
}

}  // namespace

StructuredValue JSONStructuredRecord::value(const ExtractionRule& rule) const {
    // A constant wins over any path, and a rule with no path reads this record's own value.
    if (rule.constant) return *rule.constant;
    const auto found = resolve(rule.path ? std::string_view(*rule.path) : std::string_view(), *root_);
    if (!found) {
        // The default applies only when the path finds nothing, not when it finds a JSON null.
        if (rule.defaultValue) return *rule.defaultValue;
        return std::monostate{};
    }
    return convert(*found);
}

std::vector<StructuredValue> JSONStructuredRecord::values(const ExtractionRule& rule) const {
    std::vector<StructuredValue> items;
    if (rule.constant) {
        items.emplace_back(*rule.constant);
        return items;
    }
    const auto found = resolve(rule.path ? std::string_view(*rule.path) : std::string_view(), *root_);
    if (!found) {
        if (rule.defaultValue) items.emplace_back(*rule.defaultValue);
        return items;
    }
    auto value = convert(*found);
    // A list result becomes one item per text; a null, an object or nothing found adds no item, so
    // the list comes back empty.
    if (auto* texts = std::get_if<std::vector<std::string>>(&value)) {
        items.reserve(texts->size());
        for (auto& text : *texts) items.emplace_back(std::move(text));
    } else if (!std::holds_alternative<std::monostate>(value)) {
        items.push_back(std::move(value));
    }
    return items;
}

std::vector<StructuredRecord> JSONStructuredDocument::records(std::string_view path) const {
    const auto found = resolve(path, *root_);
    // Anything but a tree array or a collected array throws, and so does a path that cannot be
    // parsed.
    if (!found || !found->isArray()) {
        throw SourceError::parseFailed("JSON collection path not found: " + std::string(path));
    }
    std::vector<StructuredRecord> records;
    if (const JSONValue* array = found->value()) {
        const auto& elements = array->array();
        // The array counts as nested only when it is non-empty and every element is an array. So
        // [[a, b], [c]] yields a, b and c, while [[a], b] yields two records, the first being the
        // array [a].
        const bool nested = !elements.empty() &&
                            std::all_of(elements.begin(), elements.end(), [](const JSONValue& e) { return e.isArray(); });
        if (!nested) {
            records.reserve(elements.size());
            for (const auto& element : elements) records.emplace_back(JSONStructuredRecord(root_, element));
            return records;
        }
        for (const auto& inner : elements)
            for (const auto& element : inner.array()) records.emplace_back(JSONStructuredRecord(root_, element));
        return records;
    }
    // Collected elements may be tree values or further collected arrays; recordOf copies the
    // latter.
    const auto& elements = found->collected();
    const bool nested = !elements.empty() &&
                        std::all_of(elements.begin(), elements.end(), [](const JSONPathValue& e) { return e.isArray(); });
    if (!nested) {
        records.reserve(elements.size());
        for (const auto& element : elements) records.push_back(recordOf(root_, element));
        return records;
    }
    for (const auto& inner : elements) {
        if (const JSONValue* array = inner.value()) {
            for (const auto& element : array->array()) records.emplace_back(JSONStructuredRecord(root_, element));
        } else {
            for (const auto& element : inner.collected()) records.push_back(recordOf(root_, element));
        }
    }
    return records;
}

StructuredRecord JSONStructuredDocument::record(std::optional<std::string_view> path) const {
    if (!path) return StructuredRecord(JSONStructuredRecord(root_, *root_));
    const auto found = resolve(*path, *root_);
    if (!found) throw SourceError::parseFailed("JSON object path not found: " + std::string(*path));
    return recordOf(root_, *found);
}

bool JSONStructuredDocument::containsPath(std::string_view path) const {
    return resolve(path, *root_).has_value();
}

}  // namespace karvel
