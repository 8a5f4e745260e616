#include "contract/SourceSetting.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool SourceSetting::operator==(const SourceSetting& other) const {
    using recordcoding::sameText;
    return sameText(key, other.key) && sameText(title, other.title) &&
           sameText(defaultValue, other.defaultValue);
}

SourceSetting SourceSetting::fromJSON(const JSONField& field) {
    SourceSetting setting;
    setting.key = field["key"].string();
    setting.title = field["title"].string();
    if (auto value = field.optional("defaultValue")) setting.defaultValue = value->string();
    return setting;
}

JSONValue SourceSetting::toJSON() const {
    JSONValue object = JSONValue::object({{"key", key}, {"title", title}});
    recordcoding::setOptional(object, "defaultValue", defaultValue);
    return object;
}

}  // namespace karvel
