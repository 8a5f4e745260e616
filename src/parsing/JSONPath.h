#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/JSONValue.h"

namespace karvel {

/// The path language that finds values in JSON answers: segments joined by ".",
///
///     path     = segment *( "." segment )          ; 1 to 32 segments, no escapes
///     segment  = "*"                               ; anyValue
///              / name                              ; key (member or array index)
///              / name "[]"                         ; each
///              / name "[*]"                        ; everyValue
///              / name "[max:" field "]"            ; maxNumber, field ^[a-zA-Z][a-zA-Z0-9_]{0,63}$
///              / name "[" field "=" value "]"      ; match (value may be empty or hold "=")
///
/// Segments view the text they were parsed from, which must outlive them.
namespace JSONPath {

struct Key {
    std::string_view name;
    bool operator==(const Key&) const = default;
};
struct Match {
    std::string_view key;
    std::string_view field;
    std::string_view value;
    bool operator==(const Match&) const = default;
};
struct MaxNumber {
    std::string_view key;
    std::string_view field;
    bool operator==(const MaxNumber&) const = default;
};
struct Each {
    std::string_view key;
    bool operator==(const Each&) const = default;
};
struct EveryValue {
    std::string_view key;
    bool operator==(const EveryValue&) const = default;
};
struct AnyValue {
    bool operator==(const AnyValue&) const = default;
};

using Segment = std::variant<Key, Match, MaxNumber, Each, EveryValue, AnyValue>;

inline constexpr std::size_t maximumSegments = 32;

}  // namespace JSONPath

/// What a path finds. `key`, `*` and `[max:]` pick a value inside the evaluated
/// tree and hand it back by pointer; the collecting segments (`[]`, `[*]`,
/// `[f=v]`) make a new array whose elements are again found values, so no part
/// of the tree is copied unless `toJSON()` is asked for.
class JSONPathValue {
public:
    explicit JSONPathValue(const JSONValue& value) noexcept : value_(&value) {}
    explicit JSONPathValue(const JSONValue&&) = delete;
    explicit JSONPathValue(std::vector<JSONPathValue> collected) noexcept
        : collected_(std::move(collected)) {}

    /// Whether this is an array made by a collecting segment.
    bool isCollected() const noexcept { return value_ == nullptr; }
    /// The value in the tree; null for a collected array.
    const JSONValue* value() const noexcept { return value_; }
    /// The elements of a collected array (empty otherwise).
    const std::vector<JSONPathValue>& collected() const noexcept { return collected_; }

    bool isArray() const noexcept { return isCollected() || value_->isArray(); }
    /// A deep copy as a plain JSON value.
    JSONValue toJSON() const;

private:
    const JSONValue* value_ = nullptr;
    std::vector<JSONPathValue> collected_;
};

/// The segments of a path, or nullopt when the text is not a valid path.
std::optional<std::vector<JSONPath::Segment>> parseJSONPath(std::string_view path);

/// Evaluates segments on a value; nullopt when the path finds nothing. Never throws
/// for well-formed input; the result points into `value`, which must outlive it.
std::optional<JSONPathValue> evaluateJSONPath(std::span<const JSONPath::Segment> segments,
                                              const JSONValue& value);
std::optional<JSONPathValue> evaluateJSONPath(std::span<const JSONPath::Segment> segments,
                                              const JSONValue&& value) = delete;

/// The text a scalar is compared by in `[field=value]`: a text is itself, a
/// boolean "true"/"false", an integral number below 10^15 in magnitude its integer
/// text, any other number its shortest round-trip form. nullopt for null, arrays
/// and objects. Writes into `buffer` for numbers and booleans.
std::optional<std::string_view> jsonComparisonText(const JSONValue& value, char (&buffer)[32]) noexcept;

/// Orders object members as `*` and `[*]` take them: by the code points of the
/// keys' NFC forms. Returns pointers to the members in that order.
std::vector<const JSONValue::Member*> membersInKeyOrder(const JSONValue::Object& members);

}  // namespace karvel
