/*
 * Compares, reads and writes collection records: "id" and "title" are both required strings when
 * reading and always written, and equality compares them with sameText.
 */
#include "contract/SourceCollection.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool SourceCollection::operator==(const SourceCollection& other) const {
    return sameText(id, other.id) && sameText(title, other.title);
}

SourceCollection SourceCollection::fromJSON(const JSONField& field) {
    SourceCollection record;
    record.id = field["id"].string();
    record.title = field["title"].string();
    return record;
}

JSONValue SourceCollection::toJSON() const { return JSONValue::object({{"id", id}, {"title", title}}); }

}  // namespace karvel
