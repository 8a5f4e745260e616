/*
 * Compares, reads and writes a chosen filter: "id" and "value" are both required strings and
 * always written, and equality compares each with sameText.
 */
#include "contract/SourceFilter.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool SourceFilter::operator==(const SourceFilter& other) const {
    return sameText(id, other.id) && sameText(value, other.value);
}

SourceFilter SourceFilter::fromJSON(const JSONField& field) {
    SourceFilter record;
    record.id = field["id"].string();
    record.value = field["value"].string();
    return record;
}

JSONValue SourceFilter::toJSON() const { return JSONValue::object({{"id", id}, {"value", value}}); }

}  // namespace karvel
