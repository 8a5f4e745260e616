#include "contract/SourceListing.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool SourceListing::operator==(const SourceListing& other) const {
    return recordcoding::sameText(id, other.id) && recordcoding::sameText(name, other.name);
}

SourceListing SourceListing::fromJSON(const JSONField& field) {
    SourceListing record;
    record.id = field["id"].string();
    record.name = field["name"].string();
    return record;
}

JSONValue SourceListing::toJSON() const { return JSONValue::object({{"id", id}, {"name", name}}); }

}  // namespace karvel
