#pragma once

#include "parsing/ExtractionRule.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// How one record becomes a `SourcePage`.
struct PageMapping {
    ExtractionRule imageURL;

    bool operator==(const PageMapping&) const = default;
    static PageMapping fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
