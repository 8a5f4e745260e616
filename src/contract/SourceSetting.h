/*
 * Declares the setting record a source offers, with its JSON reading, writing and equality.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A setting a source offers.
struct SourceSetting {
    std::string key;
    std::string title;
    // nullopt when the JSON has no default, which is distinct from an empty string.
    std::optional<std::string> defaultValue;

    bool operator==(const SourceSetting& other) const;

    static SourceSetting fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
