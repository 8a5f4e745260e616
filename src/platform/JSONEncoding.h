#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Date.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

/// The encoding counterpart of `JSONField`: how records turn their members into
/// JSON values. A value is written by the first rule that fits it: a URL as its
/// text, a list element by element, a text map as an object of texts, anything a
/// `JSONValue` holds as itself, a record by its `toJSON()`, an enumeration by its
/// `rawValue`.
namespace karvel {

JSONValue encodeDate(Date date, DateCoding coding);
JSONValue encodeTexts(const std::vector<std::string>& texts);
/// An object whose every value is text; keys come out in the map's order.
JSONValue encodeTextMap(const std::map<std::string, std::string>& map);
inline JSONValue encodeJSON(const URL& url) { return JSONValue(url.text()); }
inline JSONValue encodeJSON(const std::map<std::string, std::string>& map) { return encodeTextMap(map); }

template <class T>
JSONValue encodeJSON(const std::vector<T>& values);

template <class T>
JSONValue encodeJSON(const T& value) {
    if constexpr (std::is_constructible_v<JSONValue, const T&>) {
        return JSONValue(value);
    } else if constexpr (requires { value.toJSON(); }) {
        return value.toJSON();
    } else {
        static_assert(std::is_enum_v<T>, "no JSON encoding for this type");
        return JSONValue(rawValue(value));
    }
}

/// Every element in order, each encoded by `element` (a callable or a member such
/// as `&Record::toJSON`).
template <class T, class F>
JSONValue encodeList(const std::vector<T>& values, F&& element) {
    JSONValue::Array elements;
    elements.reserve(values.size());
    for (const auto& value : values) elements.push_back(std::invoke(element, value));
    return JSONValue(std::move(elements));
}

/// Every element in order, each by the rules above.
template <class T>
JSONValue encodeList(const std::vector<T>& values) {
    return encodeList(values, [](const T& value) { return encodeJSON(value); });
}

template <class T>
JSONValue encodeJSON(const std::vector<T>& values) {
    return encodeList(values);
}

/// Builds one JSON object member by member. Setting a key again replaces its
/// value and keeps its first position, as `JSONValue::set` does.
///
///     JSONObjectBuilder object({{"id", id}, {"title", title}});
///     object.setIfPresent("coverURL", coverURL);   // left out when nullopt
///     return std::move(object).build();
class JSONObjectBuilder {
public:
    JSONObjectBuilder() = default;
    explicit JSONObjectBuilder(JSONValue::Object members) : members_(std::move(members)) {}

    JSONObjectBuilder& set(std::string key, JSONValue value) {
        members_.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    /// Sets the member only when the value is present, encoded by the rules above.
    template <class T>
    JSONObjectBuilder& setIfPresent(std::string key, const std::optional<T>& value) {
        if (value) set(std::move(key), encodeJSON(*value));
        return *this;
    }

    JSONValue build() && { return JSONValue::object(std::move(members_)); }

private:
    JSONValue::Object members_;
};

}  // namespace karvel
