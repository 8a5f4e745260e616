#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A listing a source offers.
struct SourceListing {
    std::string id;
    std::string name;

    bool operator==(const SourceListing& other) const;

    static SourceListing fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
