#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvel {

/// A generic JSON value: the tree the reader builds and the writer prints.
/// Objects keep their members in insertion order with unique keys; numbers keep
/// an exact 64-bit integer beside the double when the value is integral.
class JSONValue {
public:
    enum class Type : std::uint8_t { null, boolean, number, string, array, object };
    using Array = std::vector<JSONValue>;
    using Member = std::pair<std::string, JSONValue>;
    using Object = std::vector<Member>;

    JSONValue() noexcept = default;
    JSONValue(std::nullptr_t) noexcept {}
    JSONValue(bool value) noexcept : type_(Type::boolean), boolean_(value) {}
    JSONValue(int value) noexcept : JSONValue(static_cast<std::int64_t>(value)) {}
    JSONValue(long long value) noexcept : JSONValue(static_cast<std::int64_t>(value)) {}
    JSONValue(unsigned value) noexcept : JSONValue(static_cast<std::int64_t>(value)) {}
    JSONValue(std::int64_t value) noexcept;
    JSONValue(double value) noexcept;
    /// A number that never reads as an exact integer: an integer literal beyond
    /// 64 bits stays out of range even where its nearest double (-2^63) is not.
    static JSONValue outOfRangeInteger(double approximation) noexcept;
    JSONValue(std::string value) : type_(Type::string), string_(std::move(value)) {}
    JSONValue(std::string_view value) : type_(Type::string), string_(value) {}
    JSONValue(const char* value) : type_(Type::string), string_(value) {}
    JSONValue(Array elements);

    /// An object from members; a later duplicate key replaces the earlier value.
    static JSONValue object(Object members);
    static JSONValue array(Array elements) { return JSONValue(std::move(elements)); }
    static JSONValue emptyObject() { return object(Object{}); }
    static JSONValue emptyArray() { return array(Array{}); }

    JSONValue(const JSONValue& other);
    JSONValue(JSONValue&& other) noexcept = default;
    JSONValue& operator=(const JSONValue& other);
    JSONValue& operator=(JSONValue&& other) noexcept = default;
    ~JSONValue() = default;

    Type type() const noexcept { return type_; }
    bool isNull() const noexcept { return type_ == Type::null; }
    bool isBoolean() const noexcept { return type_ == Type::boolean; }
    bool isNumber() const noexcept { return type_ == Type::number; }
    bool isString() const noexcept { return type_ == Type::string; }
    bool isArray() const noexcept { return type_ == Type::array; }
    bool isObject() const noexcept { return type_ == Type::object; }

    // Accessors assume the matching type (checked by assert in debug builds).
    bool boolean() const noexcept;
    double number() const noexcept;
    /// The exact integer when the number is integral and within signed 64 bits.
    std::optional<std::int64_t> integer() const noexcept;
    const std::string& string() const noexcept;
    const Array& array() const noexcept;
    Array& array() noexcept;
    const Object& object() const noexcept;

    /// The member with this key, or null when absent or this is no object.
    const JSONValue* find(std::string_view key) const noexcept;
    /// Sets a member of an object (turning a null value into an empty object).
    void set(std::string key, JSONValue value);
    /// Appends to an array (turning a null value into an empty array).
    void push(JSONValue value);

    /// Structural equality; object member order does not count.
    bool operator==(const JSONValue& other) const noexcept;

    /// "null", "bool", "number", "string", "array" or "object".
    static std::string_view typeName(Type type) noexcept;

private:
    Type type_ = Type::null;
    bool boolean_ = false;
    bool exactInteger_ = false;
    double number_ = 0;
    std::int64_t integer_ = 0;
    std::string string_;
    // Held by pointer so that an empty or scalar value stays small.
    std::unique_ptr<Array> array_;
    std::unique_ptr<Object> object_;
};

}  // namespace karvel
