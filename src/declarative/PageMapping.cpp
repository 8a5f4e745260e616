/*
 * Reads and writes a page mapping as a JSON object holding its one imageURL rule.
 */
#include "declarative/PageMapping.h"

#include "platform/JSONDecoding.h"

namespace karvel {

PageMapping PageMapping::fromJSON(const JSONField& field) {
    return PageMapping{ExtractionRule::fromJSON(field["imageURL"])};
}

JSONValue PageMapping::toJSON() const { return JSONValue::object({{"imageURL", imageURL.toJSON()}}); }

}  // namespace karvel
