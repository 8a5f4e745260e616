/*
 * Converts a collection definition to and from JSON. Id and title are always read and written;
 * filters, query and `usesLatest` are optional and written only when present.
 */
#include "declarative/CollectionDefinition.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

CollectionDefinition CollectionDefinition::fromJSON(const JSONField& field) {
    CollectionDefinition collection;
    collection.id = field["id"].string();
    collection.title = field["title"].string();
    collection.filters = field.optional("filters", &JSONField::textMap);
    collection.query = field.optional("query", &JSONField::string);
    // The collection operation treats a missing `usesLatest` as false.
    collection.usesLatest = field.optional("usesLatest", &JSONField::boolean);
    return collection;
}

JSONValue CollectionDefinition::toJSON() const {
    JSONObjectBuilder object;
    object.set("id", id);
    object.set("title", title);
    object.setIfPresent("filters", filters);
    object.setIfPresent("query", query);
    object.setIfPresent("usesLatest", usesLatest);
    return std::move(object).build();
}

}  // namespace karvel
