#pragma once

#include <string>

#include "parsing/ExtractionRule.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// Pages that stand as JSON inside the text of the answer, after `marker`
/// (a reader script's argument, say).
struct ScriptJSONPages {
    std::string marker;
    std::string records;
    ExtractionRule imageURL;

    bool operator==(const ScriptJSONPages&) const = default;
    static ScriptJSONPages fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
