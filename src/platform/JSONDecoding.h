#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Date.h"
#include "platform/DateCoding.h"
#include "platform/Error.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

/// A record that could not be decoded from JSON:
/// "JSON decoding failed at <path>: <reason>", or without " at <path>" at the root.
/// Paths join keys with "." and write indices as "[n]": `capabilities[0]`.
class JSONDecodingError : public Error {
public:
    JSONDecodingError(std::string path, std::string reason)
        : path_(std::move(path)), reason_(std::move(reason)) {}
    const std::string& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }
    std::string description() const override;

private:
    std::string path_;
    std::string reason_;
};

/// A position in a JSON document being decoded into a record. It knows its path,
/// so every failure names where it happened. Reads check shape only. Its encoding
/// counterpart is platform/JSONEncoding.h.
///
///     JSONField root(value);
///     auto id = root["id"].string();                        // missing → "missing key"
///     auto url = root.optional("homepageURL");              // missing or null → nullopt
///     auto name = root.optional("name", &JSONField::string); // decoded when present
///     auto pages = root["pages"].records<SourcePage>();      // each by SourcePage::fromJSON
class JSONField {
public:
    explicit JSONField(const JSONValue& root) : value_(&root) {}
    // A field points into the tree it reads, so a temporary tree would dangle.
    explicit JSONField(const JSONValue&&) = delete;

    const JSONValue& value() const noexcept { return *value_; }
    std::string path() const;
    [[noreturn]] void fail(std::string_view reason) const;
    /// Fails with "expected <what>, found <type of this value>".
    [[noreturn]] void failType(std::string_view expected) const;

    /// A required member. Fails "missing key" (at the member's path) when absent,
    /// and "expected object, found …" when this is no object.
    JSONField operator[](std::string_view key) const;
    /// An optional member: absent or null gives nullopt.
    std::optional<JSONField> optional(std::string_view key) const;
    /// An optional member decoded by `decode` (a callable, or a member such as
    /// `&JSONField::string`): absent or null gives nullopt.
    template <class F>
    auto optional(std::string_view key, F&& decode) const
        -> std::optional<std::remove_cvref_t<std::invoke_result_t<F, const JSONField&>>> {
        if (auto field = optional(key)) return std::invoke(decode, *field);
        return std::nullopt;
    }
    /// Whether the member exists (null counts as existing).
    bool contains(std::string_view key) const;

    std::string string() const;
    bool boolean() const;
    /// An integral number within signed 64 bits (2.0 reads, 2.5 does not).
    std::int64_t integer() const;
    double number() const;
    const JSONValue::Array& array() const;
    const JSONValue::Object& object() const;
    std::size_t size() const { return array().size(); }
    JSONField at(std::size_t index) const;

    /// Every element of an array, decoded in order by `element` (a callable or a
    /// member such as `&JSONField::string`).
    template <class T, class F>
    std::vector<T> list(F&& element) const {
        const auto& elements = array();
        std::vector<T> result;
        result.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) result.push_back(std::invoke(element, at(i)));
        return result;
    }
    std::vector<std::string> strings() const { return list<std::string>(&JSONField::string); }
    /// Every element of an array, decoded by `T::fromJSON`.
    template <class T>
    std::vector<T> records() const {
        return list<T>([](const JSONField& element) { return T::fromJSON(element); });
    }
    /// An object whose every value is text, read in one pass.
    std::map<std::string, std::string> textMap() const;
    /// A URL text, read by the strict rule; relative references are accepted.
    URL url() const;
    /// Standard Base64 text, decoded.
    std::string base64() const;

    /// An enumeration from its exact raw text: `fromRaw` returns nullopt for an
    /// unknown text, which fails as `unknown value "x"`.
    template <class E, class F>
    E enumeration(F&& fromRaw) const {
        auto text = string();
        if (auto value = fromRaw(std::string_view(text))) return *value;
        failUnknownValue(text);
    }
    [[noreturn]] void failUnknownValue(std::string_view text) const;

    /// A date in the given coding (see `DateCoding`).
    Date date(DateCoding coding) const;

private:
    struct Step {
        std::string key;
        std::size_t index = 0;
        bool isIndex = false;
    };
    JSONField(const JSONValue& value, std::vector<Step> steps)
        : value_(&value), steps_(std::move(steps)) {}
    JSONField child(const JSONValue& value, Step step) const;

    const JSONValue* value_;
    std::vector<Step> steps_;
};

/// Reads JSON text and hands the root to `decode`; syntax errors and nesting
/// deeper than 512 levels fail as "JSON decoding failed: the data is not valid JSON".
template <class F>
auto decodeJSON(std::string_view text, F&& decode);

}  // namespace karvel

#include "platform/JSONReader.h"

namespace karvel {
template <class F>
auto decodeJSON(std::string_view text, F&& decode) {
    JSONValue root = readJSON(text, recordJSONReadLimits);
    return decode(JSONField(root));
}
}  // namespace karvel
