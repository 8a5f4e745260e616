#include "contract/RequestQueryItem.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool RequestQueryItem::operator==(const RequestQueryItem& other) const {
    return recordcoding::sameText(name, other.name) && recordcoding::sameText(value, other.value);
}

RequestQueryItem RequestQueryItem::fromJSON(const JSONField& field) {
    RequestQueryItem item;
    item.name = field["name"].string();
    item.value = field["value"].string();
    return item;
}

JSONValue RequestQueryItem::toJSON() const {
    return JSONValue::object({{"name", name}, {"value", value}});
}

}  // namespace karvel
