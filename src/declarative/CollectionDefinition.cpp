#include "declarative/CollectionDefinition.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

CollectionDefinition CollectionDefinition::fromJSON(const JSONField& field) {
    CollectionDefinition collection;
    collection.id = field["id"].string();
    collection.title = field["title"].string();
    collection.filters = optionalTextMap(field, "filters");
    collection.query = optionalString(field, "query");
    collection.usesLatest = optionalBool(field, "usesLatest");
    return collection;
}

JSONValue CollectionDefinition::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    object.set("id", id);
    object.set("title", title);
    setTextMap(object, "filters", filters);
    setValue(object, "query", query);
    setValue(object, "usesLatest", usesLatest);
    return object;
}

}  // namespace karvel
