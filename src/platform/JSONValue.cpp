/*
 * Implements a JSON value in which every field is always present and type_ picks the one that
 * counts. Numbers keep a double and, when it is integral and fits in int64, an exact integer
 * beside it. Arrays and objects sit behind unique_ptr and are allocated on demand. Const accessors
 * give a shared empty container when none is allocated. Objects keep unique keys in insertion
 * order: object() merges duplicates, set() replaces values in place, and find() searches linearly.
 */
#include "platform/JSONValue.h"

#include <cassert>
#include <cmath>
#include <unordered_map>

namespace karvel {

namespace {
// Exact int64 range test for doubles: -2^63 is representable, 2^63 is not.
bool integralInt64(double value, std::int64_t& out) {
    // NaN, the infinities and values with a fraction, such as 2.5, are never exact integers.
    if (!std::isfinite(value) || std::trunc(value) != value) return false;
    // Both bounds are powers of two and exact as doubles, so 9.3e18 fails here while -2^63 passes
    // and casts without overflow.
    if (value < -9223372036854775808.0 || value >= 9223372036854775808.0) return false;
    out = static_cast<std::int64_t>(value);
    return true;
}
}  // namespace

JSONValue::JSONValue(std::int64_t value) noexcept
    : type_(Type::number), exactInteger_(true), number_(static_cast<double>(value)), integer_(value) {}

// Integral doubles in range also get the exact form, so JSONValue(3.0) and JSONValue(3) compare
// equal and print alike.
JSONValue::JSONValue(double value) noexcept : type_(Type::number), number_(value) {
    exactInteger_ = integralInt64(value, integer_);
}

// Starts from the double constructor, then clears the flag, so integer() stays nullopt even for
// -2^63, which integralInt64 would accept.
JSONValue JSONValue::outOfRangeInteger(double approximation) noexcept {
    JSONValue value(approximation);
    value.exactInteger_ = false;
    value.integer_ = 0;
    return value;
}

JSONValue::JSONValue(Array elements)
    : type_(Type::array), array_(std::make_unique<Array>(std::move(elements))) {}

JSONValue JSONValue::object(Object members) {
    JSONValue value;
    value.type_ = Type::object;
    // Later duplicates replace earlier values, keeping the first position.
    Object unique;
    unique.reserve(members.size());
    // For [a:1, b:2, a:3] the result is [a:3, b:2]. Up to 16 members a quadratic scan avoids a
    // hash map; larger inputs map each key to its index in unique.
    if (members.size() <= 16) {
        for (auto& member : members) {
            bool replaced = false;
            for (auto& existing : unique)
                if (existing.first == member.first) {
                    existing.second = std::move(member.second);
                    replaced = true;
                    break;
                }
            if (!replaced) unique.push_back(std::move(member));
        }
    } else {
        std::unordered_map<std::string, std::size_t> positions;
        positions.reserve(members.size());
        for (auto& member : members) {
            // emplace fails on a repeated key and returns the earlier index, whose value is
            // overwritten in place.
            auto [it, inserted] = positions.emplace(member.first, unique.size());
            if (inserted) unique.push_back(std::move(member));
            else unique[it->second].second = std::move(member.second);
        }
    }
    value.object_ = std::make_unique<Object>(std::move(unique));
    return value;
}

JSONValue::JSONValue(const JSONValue& other)
    : type_(other.type_),
      boolean_(other.boolean_),
      exactInteger_(other.exactInteger_),
      number_(other.number_),
      integer_(other.integer_),
      string_(other.string_),
      array_(other.array_ ? std::make_unique<Array>(*other.array_) : nullptr),
      object_(other.object_ ? std::make_unique<Object>(*other.object_) : nullptr) {}

JSONValue& JSONValue::operator=(const JSONValue& other) {
    if (this != &other) {
        // The copy is made before this value is touched, so a copy that throws leaves it
        // unchanged.
        JSONValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool JSONValue::boolean() const noexcept {
    assert(type_ == Type::boolean);
    return boolean_;
}

double JSONValue::number() const noexcept {
    assert(type_ == Type::number);
    return number_;
}

std::optional<std::int64_t> JSONValue::integer() const noexcept {
    if (type_ != Type::number || !exactInteger_) return std::nullopt;
    return integer_;
}

const std::string& JSONValue::string() const noexcept {
    assert(type_ == Type::string);
    return string_;
}

const JSONValue::Array& JSONValue::array() const noexcept {
    // No type check: any value without an array, including null, scalars and objects, reads as an
    // empty array.
    static const Array empty;
    return array_ ? *array_ : empty;
}

JSONValue::Array& JSONValue::array() noexcept {
    assert(type_ == Type::array);
    // Allocates on demand, so an array-typed value with an empty pointer, such as one moved from,
    // still yields a usable array.
    if (!array_) array_ = std::make_unique<Array>();
    return *array_;
}

const JSONValue::Object& JSONValue::object() const noexcept {
    static const Object empty;
    return object_ ? *object_ : empty;
}

// The returned pointer points into the member vector and stays valid only until this object is
// changed or assigned.
const JSONValue* JSONValue::find(std::string_view key) const noexcept {
    if (type_ != Type::object || !object_) return nullptr;
    for (const auto& member : *object_)
        if (member.first == key) return &member.second;
    return nullptr;
}

void JSONValue::set(std::string key, JSONValue value) {
    // A null becomes an empty object on first set, so a default-constructed value can be built up
    // member by member.
    if (type_ == Type::null) {
        type_ = Type::object;
        object_ = std::make_unique<Object>();
    }
    assert(type_ == Type::object);
    if (!object_) object_ = std::make_unique<Object>();
    // An existing key keeps its position and takes the new value, the same rule object() applies
    // to duplicates.
    for (auto& member : *object_)
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    object_->emplace_back(std::move(key), std::move(value));
}

void JSONValue::push(JSONValue value) {
    if (type_ == Type::null) type_ = Type::array;
    assert(type_ == Type::array);
    if (!array_) array_ = std::make_unique<Array>();
    array_->push_back(std::move(value));
}

bool JSONValue::operator==(const JSONValue& other) const noexcept {
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::null: return true;
    case Type::boolean: return boolean_ == other.boolean_;
    case Type::number:
        // Two exact integers compare as integers, which tells apart values above 2^53 that round
        // to one double. Otherwise the doubles compare, so NaN never equals itself.
        if (exactInteger_ && other.exactInteger_) return integer_ == other.integer_;
        return number_ == other.number_;
    case Type::string: return string_ == other.string_;
    case Type::array: return array() == other.array();
    case Type::object: {
        const auto& a = object();
        const auto& b = other.object();
        // Equal sizes plus every key of a found in b makes member order irrelevant, given unique
        // keys per object.
        if (a.size() != b.size()) return false;
        for (const auto& member : a) {
            const JSONValue* match = other.find(member.first);
            if (!match || !(*match == member.second)) return false;
        }
        return true;
    }
    }
    return false;
}

std::string_view JSONValue::typeName(Type type) noexcept {
    switch (type) {
    case Type::null: return "null";
    case Type::boolean: return "bool";
    case Type::number: return "number";
    case Type::string: return "string";
    case Type::array: return "array";
    case Type::object: return "object";
    }
    return "value";
}

}  // namespace karvel
