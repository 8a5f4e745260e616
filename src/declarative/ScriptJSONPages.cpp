/*
 * Converts ScriptJSONPages to and from a JSON object with the keys "marker", "records" and
 * "imageURL", the last one an extraction rule; toJSON writes the same keys that fromJSON reads.
 */
#include "declarative/ScriptJSONPages.h"

#include "platform/JSONDecoding.h"

namespace karvel {

ScriptJSONPages ScriptJSONPages::fromJSON(const JSONField& field) {
    ScriptJSONPages pages;
    pages.marker = field["marker"].string();
    pages.records = field["records"].string();
    pages.imageURL = ExtractionRule::fromJSON(field["imageURL"]);
    return pages;
}

JSONValue ScriptJSONPages::toJSON() const {
    return JSONValue::object({{"marker", marker}, {"records", records}, {"imageURL", imageURL.toJSON()}});
}

}  // namespace karvel
