#include "contract/SourceCollection.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool SourceCollection::operator==(const SourceCollection& other) const {
    return recordcoding::sameText(id, other.id) && recordcoding::sameText(title, other.title);
}

SourceCollection SourceCollection::fromJSON(const JSONField& field) {
    SourceCollection record;
    record.id = field["id"].string();
    record.title = field["title"].string();
    return record;
}

JSONValue SourceCollection::toJSON() const { return JSONValue::object({{"id", id}, {"title", title}}); }

}  // namespace karvel
