#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A search filter a source offers. Nothing is checked: a select filter without
/// options or a default that names no option is stored as given.
struct SourceFilterDefinition {
    enum class Kind { text, select, toggle };

    /// One choice of a select filter.
    struct Option {
        std::string value;
        std::string title;

        bool operator==(const Option& other) const;

        static Option fromJSON(const JSONField& field);
        JSONValue toJSON() const;
    };

    std::string id;
    std::string title;
    Kind kind = Kind::text;
    std::vector<Option> options;
    std::optional<std::string> defaultValue;
    bool isHidden = false;

    /// Exact, case-sensitive match of the raw text.
    static std::optional<Kind> kindFromRaw(std::string_view text) noexcept;

    bool operator==(const SourceFilterDefinition& other) const;

    /// "options" and "isHidden" may be missing or null: no options, not hidden.
    static SourceFilterDefinition fromJSON(const JSONField& field);
    /// Always writes "options" and "isHidden".
    JSONValue toJSON() const;
};

std::string_view rawValue(SourceFilterDefinition::Kind kind) noexcept;

}  // namespace karvel
