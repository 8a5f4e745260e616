#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A named collection the source offers, served by a filtered search, a query or
/// the latest listing.
struct CollectionDefinition {
    std::string id;
    std::string title;
    std::optional<std::map<std::string, std::string>> filters;
    std::optional<std::string> query;
    std::optional<bool> usesLatest;

    bool operator==(const CollectionDefinition&) const = default;
    static CollectionDefinition fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
