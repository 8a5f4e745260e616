/*
 * Reads, writes and compares a listing's id and name. Both keys are read with field[...] with no
 * optional fallback, and equality compares them through sameText.
 */
#include "contract/SourceListing.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool SourceListing::operator==(const SourceListing& other) const {
    return sameText(id, other.id) && sameText(name, other.name);
}

SourceListing SourceListing::fromJSON(const JSONField& field) {
    SourceListing record;
    record.id = field["id"].string();
    record.name = field["name"].string();
    return record;
}

JSONValue SourceListing::toJSON() const { return JSONValue::object({{"id", id}, {"name", name}}); }

}  // namespace karvel
