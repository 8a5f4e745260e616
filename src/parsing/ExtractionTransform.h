#pragma once

#include <map>
#include <optional>
#include <string>

#include "parsing/ExtractionTransformKind.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// One step the engine applies to a value read by an extraction rule. Which
/// optional fields a step needs depends on its kind; the validator checks that.
struct ExtractionTransform {
    ExtractionTransformKind kind = ExtractionTransformKind::trim;
    std::optional<std::string> argument{};
    std::optional<std::string> replacement{};
    /// Compared as a set of pairs; an absent table differs from an empty one.
    std::optional<std::map<std::string, std::string>> mapping{};

    /// Field by field; texts are equal when canonically equivalent.
    bool operator==(const ExtractionTransform& other) const;

    static ExtractionTransform fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
