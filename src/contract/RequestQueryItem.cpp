/*
 * Compares query items by canonical text and reads or writes each one as a JSON object with "name"
 * and "value" strings.
 */
#include "contract/RequestQueryItem.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool RequestQueryItem::operator==(const RequestQueryItem& other) const {
    return sameText(name, other.name) && sameText(value, other.value);
}

RequestQueryItem RequestQueryItem::fromJSON(const JSONField& field) {
    RequestQueryItem item;
    // Both keys are read as text with no default.
    item.name = field["name"].string();
    item.value = field["value"].string();
    return item;
}

JSONValue RequestQueryItem::toJSON() const {
    return JSONValue::object({{"name", name}, {"value", value}});
}

}  // namespace karvel
