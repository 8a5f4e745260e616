#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A user's setting of a source: a text, a Boolean, an integer or a list of texts.
struct PreferenceValue {
    /// In case order: string, bool, integer, strings.
    using Payload = std::variant<std::string, bool, std::int64_t, std::vector<std::string>>;
    Payload payload;

    static PreferenceValue string(std::string text) { return {Payload(std::in_place_index<0>, std::move(text))}; }
    static PreferenceValue boolean(bool value) { return {Payload(std::in_place_index<1>, value)}; }
    static PreferenceValue integer(std::int64_t value) { return {Payload(std::in_place_index<2>, value)}; }
    static PreferenceValue strings(std::vector<std::string> texts) {
        return {Payload(std::in_place_index<3>, std::move(texts))};
    }

    bool operator==(const PreferenceValue&) const = default;

    /// `{"<case>":{"_0":<payload>}}`. Reading needs exactly one of the four case
    /// members; other members are ignored.
    static PreferenceValue fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
