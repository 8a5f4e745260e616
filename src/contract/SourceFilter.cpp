#include "contract/SourceFilter.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool SourceFilter::operator==(const SourceFilter& other) const {
    return recordcoding::sameText(id, other.id) && recordcoding::sameText(value, other.value);
}

SourceFilter SourceFilter::fromJSON(const JSONField& field) {
    SourceFilter record;
    record.id = field["id"].string();
    record.value = field["value"].string();
    return record;
}

JSONValue SourceFilter::toJSON() const { return JSONValue::object({{"id", id}, {"value", value}}); }

}  // namespace karvel
