#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// How a date written as text is read: the formats ("iso8601", "unix" or date
/// patterns) and the locale the patterns are read in.
struct DateParsingRule {
    std::vector<std::string> formats;
    std::optional<std::string> locale;

    bool operator==(const DateParsingRule&) const = default;

    static DateParsingRule fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
