/*
 * Implements the reads of `JSONField`: each accessor checks the kind of the value the field points
 * at and returns it, or throws `JSONDecodingError` built from the field's path and a reason.
 * Member and index lookups make child fields that copy the parent's steps and add one more, so
 * every field carries its whole path from the root.
 */
#include "platform/JSONDecoding.h"

#include <charconv>
#include <cmath>

#include "platform/Crypto.h"

namespace karvel {

std::string JSONDecodingError::description() const {
    if (path_.empty()) return "JSON decoding failed: " + reason_;
    return "JSON decoding failed at " + path_ + ": " + reason_;
}

// Keys are joined with dots and indices written in brackets. For the steps key "capabilities",
// index 0, key "name", this gives "capabilities", then "capabilities[0]", then
// "capabilities[0].name"; a leading index gets no dot.
std::string JSONField::path() const {
    std::string out;
    for (const auto& step : steps_) {
        if (step.isIndex) {
            out += '[';
            out += std::to_string(step.index);
            out += ']';
        } else {
            if (!out.empty()) out += '.';
            out += step.key;
        }
    }
    return out;
}

void JSONField::fail(std::string_view reason) const {
    throw JSONDecodingError(path(), std::string(reason));
}

void JSONField::failType(std::string_view expected) const {
    std::string reason = "expected ";
    reason += expected;
    reason += ", found ";
    reason += JSONValue::typeName(value_->type());
    fail(reason);
}

void JSONField::failUnknownValue(std::string_view text) const {
    std::string reason = "unknown value \"";
    reason += text;
    reason += '"';
    fail(reason);
}

// The child takes its own copy of the parent's steps, so it keeps its full path even after the
// parent field is gone.
JSONField JSONField::child(const JSONValue& value, Step step) const {
    std::vector<Step> steps;
    steps.reserve(steps_.size() + 1);
    steps = steps_;
    steps.push_back(std::move(step));
    return JSONField(value, std::move(steps));
}

JSONField JSONField::operator[](std::string_view key) const {
    if (!value_->isObject()) failType("object");
    if (const JSONValue* member = value_->find(key)) return child(*member, Step{std::string(key)});
    static const JSONValue missing;
    child(missing, Step{std::string(key)}).fail("missing key");
}

std::optional<JSONField> JSONField::optional(std::string_view key) const {
    if (!value_->isObject()) failType("object");
    const JSONValue* member = value_->find(key);
    // Null is treated like absence here, whereas `contains` counts a null member as present.
    if (!member || member->isNull()) return std::nullopt;
    return child(*member, Step{std::string(key)});
}

bool JSONField::contains(std::string_view key) const {
    return value_->isObject() && value_->find(key) != nullptr;
}

std::string JSONField::string() const {
    if (!value_->isString()) failType("string");
    return value_->string();
}

bool JSONField::boolean() const {
    if (!value_->isBoolean()) failType("bool");
    return value_->boolean();
}

std::int64_t JSONField::integer() const {
    if (!value_->isNumber()) failType("integer");
    // When the number is not an integral value within 64 bits, it is printed in its shortest form
    // for the message, for example "Parsed JSON number <2.5> does not fit in Int."
    if (auto integer = value_->integer()) return *integer;
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value_->number()).ptr;
    fail("Parsed JSON number <" + std::string(buffer, end) + "> does not fit in Int.");
}

double JSONField::number() const {
    if (!value_->isNumber()) failType("number");
    return value_->number();
}

const JSONValue::Array& JSONField::array() const {
    if (!value_->isArray()) failType("array");
    return value_->array();
}

const JSONValue::Object& JSONField::object() const {
    if (!value_->isObject()) failType("object");
    return value_->object();
}

JSONField JSONField::at(std::size_t index) const {
    // A bad index throws `std::out_of_range` from `at`, not a `JSONDecodingError` with a path.
    const auto& elements = array();
    Step step;
    step.index = index;
    step.isIndex = true;
    return child(elements.at(index), std::move(step));
}

std::map<std::string, std::string> JSONField::textMap() const {
    std::map<std::string, std::string> map;
    // Members are read in place: looking each one up again by key would make a
    // large map cost quadratic time. Only a fault is looked up, for its path.
    for (const auto& [key, value] : object()) {
        if (!value.isString()) (*this)[key].string();
        // If a key occurs twice, the later value replaces the earlier one.
        map.insert_or_assign(key, value.string());
    }
    return map;
}

URL JSONField::url() const {
    auto text = string();
    auto url = URL::parse(text);
    if (!url) fail("Invalid URL string.");
    return *std::move(url);
}

std::string JSONField::base64() const {
    auto decoded = base64Decode(string());
    if (!decoded) fail("invalid Base64 text");
    return *std::move(decoded);
}

Date JSONField::date(DateCoding coding) const {
    // Any coding other than ISO 8601 reads a plain number and hands it to `Date::fromReference`.
    if (coding == DateCoding::iso8601) {
        auto text = string();
        if (auto date = parseISO8601(text)) return *date;
        fail("Expected date string to be ISO8601-formatted.");
    }
    return Date::fromReference(number());
}

}  // namespace karvel
