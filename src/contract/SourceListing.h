#pragma once

#include <string>

#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// A listing a source offers.
struct SourceListing {
    std::string id;
    std::string name;

    bool operator==(const SourceListing& other) const;

    static SourceListing fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
