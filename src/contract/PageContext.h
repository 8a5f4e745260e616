#pragma once

#include <cstdint>
#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// Which source, title, chapter and page an image request or image belongs to.
struct PageContext {
    std::string sourceID;
    std::string mangaID;
    std::string chapterID;
    std::int64_t pageIndex = 0;

    bool operator==(const PageContext& other) const;

    static PageContext fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
