#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A filter the user chose: the id of a filter definition and the chosen value.
struct SourceFilter {
    std::string id;
    std::string value;

    bool operator==(const SourceFilter& other) const;

    static SourceFilter fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
