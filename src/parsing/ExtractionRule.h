#pragma once

#include <optional>
#include <string>
#include <vector>

#include "parsing/ExtractionTransform.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// Where a field lies in a record, what to fall back on and how to transform it.
/// Every field is optional: an absent list is not the same as an empty one.
/// Records read `path`, `attribute`, `attributes`, `constant` and `defaultValue`;
/// the engine gives the rest their meaning.
struct ExtractionRule {
    std::optional<std::string> path{};
    std::optional<std::string> attribute{};
    std::optional<std::vector<std::string>> attributes{};
    std::optional<std::string> constant{};
    std::optional<std::string> defaultValue{};
    std::optional<std::vector<ExtractionTransform>> transforms{};
    std::optional<std::string> valueName{};
    std::optional<std::vector<ExtractionRule>> parts{};
    std::optional<std::vector<ExtractionRule>> alternatives{};

    /// Field by field, lists in order; texts are equal when canonically equivalent.
    bool operator==(const ExtractionRule& other) const;

    /// Nested rules decode recursively; the JSON reader's nesting cap bounds the
    /// recursion, so a hostile definition fails before it can exhaust the stack.
    static ExtractionRule fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
