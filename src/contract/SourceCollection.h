#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A named collection a source serves; `id` is what `collection(id, page)` takes.
struct SourceCollection {
    std::string id;
    std::string title;

    bool operator==(const SourceCollection& other) const;

    static SourceCollection fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
