#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// One image of a chapter. `context` holds values the source needs again when it
/// builds the image request (the declarative source keeps a "referer" there).
struct SourcePage {
    std::int64_t index = 0;
    URL imageURL;
    std::map<std::string, std::string> context;

    bool operator==(const SourcePage& other) const;

    static SourcePage fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
