/*
 * Parses and evaluates dotted JSON paths. parseJSONPath splits a path on "." and turns each part
 * into a segment: a name, "*", name[], name[*], name[field=value] or name[max:field]. evaluate
 * consumes segments recursively. Name, "*" and max descend into one value; [], [*] and
 * [field=value] fan out through collect, which wraps the per-element results in a JSONPathValue
 * collection. Each fan-out adds one level of nesting. Object keys match byte-exactly first, then
 * by canonical equivalence, and arrays are indexed by decimal keys.
 */
#include "parsing/JSONPath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Text.h"

namespace karvel {

using namespace JSONPath;

JSONValue JSONPathValue::toJSON() const {
    // A single value returns itself; a collection becomes an array of its children's JSON, nested
    // once for each fan-out.
    if (value_) return *value_;
    JSONValue::Array elements;
    elements.reserve(collected_.size());
    for (const auto& element : collected_) elements.push_back(element.toJSON());
    return JSONValue::array(std::move(elements));
}

namespace {

using text::isASCII;
using text::isASCIIDigit;
using text::isASCIILetter;

bool isMaxField(std::string_view field) {
    // For example, "price2" and "unit_cost" pass, while "2price", "" and any 65-character name
    // fail.
    if (field.empty() || field.size() > 64 || !isASCIILetter(field.front())) return false;
    return std::all_of(field.begin() + 1, field.end(),
                       [](char c) { return isASCIILetter(c) || isASCIIDigit(c) || c == '_'; });
}

/// One "."-free part of a path.
std::optional<Segment> parsePart(std::string_view part) {
    // An empty part, as made by "a..b" or a trailing dot, rejects the whole path.
    if (part.empty()) return std::nullopt;
    if (part == "*") return AnyValue{};
    const auto open = part.find('[');
    if (open == std::string_view::npos) {
        if (part.find(']') != std::string_view::npos) return std::nullopt;
        return Key{part};
    }
    // For "items[id=3]", open is 5, name is "items", and inner takes 11 - 5 - 2 = 4 bytes: "id=3".
    if (part.back() != ']') return std::nullopt;
    const auto name = part.substr(0, open);
    if (name.empty() || name.find(']') != std::string_view::npos) return std::nullopt;
    const auto inner = part.substr(open + 1, part.size() - open - 2);
    // Nested brackets are refused, so a match value can hold neither brackets nor dots.
    if (inner.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    if (inner.empty()) return Each{name};
    if (inner == "*") return EveryValue{name};
    if (inner.starts_with("max:")) {
        const auto field = inner.substr(4);
        if (!isMaxField(field)) return std::nullopt;
        return MaxNumber{name, field};
    }
    const auto equals = inner.find('=');
    // The field is the text before the first "="; the value may be empty, as in "a[k=]", or may
    // itself contain "=".
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    return Match{name, inner.substr(0, equals), inner.substr(equals + 1)};
}

/// An array index as the key spells it: optional sign, ASCII digits, within
/// signed 64 bits. Negative indices find nothing, so only "-0" survives a sign.
std::optional<std::size_t> arrayIndex(std::string_view text, std::size_t count) {
    bool negative = false;
    // A leading "+" is allowed, so "+3" selects index 3.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), isASCIIDigit)) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // from_chars reports overflow past 64 unsigned bits as an error, so such a key finds nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) {
        if (magnitude != 0) return std::nullopt;
    } else if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    // For a three-element array, "2" selects the last element and "3" finds nothing.
    if (magnitude >= count) return std::nullopt;
    return static_cast<std::size_t>(magnitude);
}

/// The first member whose key is canonically equivalent to `key` but not equal
/// in bytes. Two ASCII texts that differ in bytes are never equivalent, so an
/// ASCII key looks only at keys with other characters, and only those are
/// normalised. Kept out of line: a lookup that finds its key as written never
/// gets here.
[[gnu::noinline]] const JSONValue* equivalentMember(const JSONValue::Object& members, std::string_view key) {
    const bool asciiKey = isASCII(key);
    std::optional<std::string> composedKey;
    for (const auto& [name, value] : members) {
        if (asciiKey && isASCII(name)) continue;
        // The key's NFC form is computed at most once, and only when a candidate name has to be
        // normalised.
        if (!composedKey) composedKey = text::nfc(key);
        if (text::nfc(name) == *composedKey) return &value;
    }
    return nullptr;
}

/// The member of an object whose key equals `key` as text. A key with the same
/// bytes is taken first; among keys that differ only in how they are composed,
/// the first in the document wins.
const JSONValue* objectMember(const JSONValue& object, std::string_view key) {
    if (const JSONValue* exact = object.find(key)) return exact;
    return equivalentMember(object.object(), key);
}

const JSONValue* member(const JSONValue& value, std::string_view key) {
    if (value.isObject()) return objectMember(value, key);
    if (value.isArray()) {
        const auto& elements = value.array();
        // Arrays answer keys that spell an index, so "items.0" reads the first element.
        if (auto index = arrayIndex(key, elements.size())) return &elements[*index];
    }
    return nullptr;
}

const JSONValue* smallestKeyMember(const JSONValue::Object& members) {
    const JSONValue::Member* best = nullptr;
    for (const auto& candidate : members) {
        if (!best) {
            best = &candidate;
            continue;
        }
        // Strict less-than keeps the earlier member when two keys compare equal canonically.
        if (text::compareCanonical(candidate.first, best->first) < 0) best = &candidate;
    }
    return best ? &best->second : nullptr;
}

/// The member `*` picks: the smallest key of an object, the first element of an array.
const JSONValue* firstMember(const JSONValue& value) {
    if (value.isObject()) return smallestKeyMember(value.object());
    if (value.isArray() && !value.array().empty()) return &value.array().front();
    return nullptr;
}

std::optional<JSONPathValue> evaluate(std::span<const Segment> segments, const JSONValue& value);

/// Applies the rest of the path to each element, keeping those that find something.
template <class Elements, class Element>
JSONPathValue collect(std::span<const Segment> rest, const Elements& elements, Element&& element) {
    std::vector<JSONPathValue> results;
    // Elements that find nothing are dropped, so a fan-out where nothing matches still yields an
    // empty collection, not nullopt.
    results.reserve(elements.size());
    for (const auto& item : elements) {
        const JSONValue* chosen = element(item);
        if (!chosen) continue;
        if (rest.empty()) {
            results.emplace_back(*chosen);
        } else if (auto found = evaluate(rest, *chosen)) {
            results.push_back(std::move(*found));
        }
    }
    return JSONPathValue(std::move(results));
}

const JSONValue* self(const JSONValue& element) { return &element; }

std::optional<JSONPathValue> evaluate(std::span<const Segment> segments, const JSONValue& value) {
    // With all segments used up, the current value is the result.
    if (segments.empty()) return JSONPathValue(value);
    const auto rest = segments.subspan(1);
    const auto& segment = segments.front();

    if (const auto* key = std::get_if<Key>(&segment)) {
        const JSONValue* found = member(value, key->name);
        if (!found) return std::nullopt;
        return evaluate(rest, *found);
    }
    if (std::holds_alternative<AnyValue>(segment)) {
        const JSONValue* first = firstMember(value);
        if (!first) return std::nullopt;
        return evaluate(rest, *first);
    }
    if (const auto* each = std::get_if<Each>(&segment)) {
        const JSONValue* found = member(value, each->key);
        // [] iterates arrays only; an object under that key finds nothing.
        if (!found || !found->isArray()) return std::nullopt;
        return collect(rest, found->array(), self);
    }
    if (const auto* every = std::get_if<EveryValue>(&segment)) {
        const JSONValue* found = member(value, every->key);
        if (!found) return std::nullopt;
        if (found->isArray()) return collect(rest, found->array(), self);
        if (!found->isObject()) return std::nullopt;
        // [*] over an object visits member values in membersInKeyOrder order, not document order.
        return collect(rest, membersInKeyOrder(found->object()),
                       [](const JSONValue::Member* m) { return &m->second; });
    }
    if (const auto* match = std::get_if<Match>(&segment)) {
        const JSONValue* found = member(value, match->key);
        if (!found || !found->isArray()) return std::nullopt;
        return collect(rest, found->array(), [match](const JSONValue& element) -> const JSONValue* {
            // The field is a path of one segment: a name or "*".
            auto field = parsePart(match->field);
            if (!field) return nullptr;
            const JSONValue* read = nullptr;
            if (const auto* name = std::get_if<Key>(&*field)) read = member(element, name->name);
            else if (std::holds_alternative<AnyValue>(*field)) read = firstMember(element);
            if (!read) return nullptr;
            char buffer[32];
            // Numbers compare through their text, so 3 and 3.0 both print "3" and match "id=3".
            // Booleans match "true" or "false".
            auto text = jsonComparisonText(*read, buffer);
            return text && text::canonicallyEqual(*text, match->value) ? &element : nullptr;
        });
    }
    if (const auto* max = std::get_if<MaxNumber>(&segment)) {
        const JSONValue* found = member(value, max->key);
        if (!found || !found->isArray()) return std::nullopt;
        const JSONValue* winner = nullptr;
        // The starting 0 is never compared, because the first numeric element always wins while
        // winner is null. Ties keep the earlier element, since the test is strictly greater.
        double greatest = 0;
        for (const auto& element : found->array()) {
            // Only objects take part; the field is looked up as an object key, never as an array
            // index.
            if (!element.isObject()) continue;
            const JSONValue* number = objectMember(element, max->field);
            if (!number || !number->isNumber()) continue;
            if (!winner || number->number() > greatest) {
                winner = &element;
                greatest = number->number();
            }
        }
        if (!winner) return std::nullopt;
        return evaluate(rest, *winner);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<Segment>> parseJSONPath(std::string_view path) {
    // n dots make n+1 segments, so this caps the segment count at maximumSegments before any part
    // is parsed.
    if (std::count(path.begin(), path.end(), '.') >= static_cast<std::ptrdiff_t>(maximumSegments))
        return std::nullopt;
    std::vector<Segment> segments;
    segments.reserve(4);
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        // The last part runs to the end of the path; any other part stops at its dot.
        const auto part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        auto segment = parsePart(part);
        if (!segment) return std::nullopt;
        segments.push_back(*segment);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return segments;
}

std::optional<JSONPathValue> evaluateJSONPath(std::span<const Segment> segments, const JSONValue& value) {
    return evaluate(segments, value);
}

std::optional<std::string_view> jsonComparisonText(const JSONValue& value, char (&buffer)[32]) noexcept {
    switch (value.type()) {
    case JSONValue::Type::string:
        return std::string_view(value.string());
    case JSONValue::Type::boolean:
        return value.boolean() ? std::string_view("true") : std::string_view("false");
    case JSONValue::Type::number: {
        const double number = value.number();
        std::to_chars_result result;
        // Whole numbers under 1e15 in magnitude print as plain integers, for example 42.0 as "42"
        // and -7.0 as "-7". Others use the shortest text that reads back exactly, such as "2.5".
        if (std::trunc(number) == number && std::fabs(number) < 1e15) {
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(number));
        } else {
            result = std::to_chars(buffer, buffer + sizeof buffer, number);
        }
        return std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
    }
    default:
        // Null, objects and arrays have no comparison text, so a match against them fails.
        return std::nullopt;
    }
}

std::vector<const JSONValue::Member*> membersInKeyOrder(const JSONValue::Object& members) {
    std::vector<const JSONValue::Member*> ordered;
    ordered.reserve(members.size());
    bool ascii = true;
    for (const auto& m : members) {
        ordered.push_back(&m);
        ascii = ascii && isASCII(m.first);
    }
    // All-ASCII keys sort by bytes directly, without normalising anything.
    if (ascii) {
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        return ordered;
    }
    // UTF-8 byte order is code point order, so the NFC forms compare as bytes.
    std::vector<std::pair<std::string, const JSONValue::Member*>> keyed;
    keyed.reserve(members.size());
    // Each key is normalised once, and stable_sort keeps document order among keys that are
    // canonically equivalent.
    for (const auto* m : ordered) keyed.emplace_back(text::nfc(m->first), m);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) ordered[i] = keyed[i].second;
    return ordered;
}

}  // namespace karvel
