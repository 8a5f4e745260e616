/*
 * Reads, writes and compares a setting. key and title are always read and written, while
 * defaultValue is optional in both directions.
 */
#include "contract/SourceSetting.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

bool SourceSetting::operator==(const SourceSetting& other) const {
    return sameText(key, other.key) && sameText(title, other.title) &&
           sameText(defaultValue, other.defaultValue);
}

SourceSetting SourceSetting::fromJSON(const JSONField& field) {
    SourceSetting setting;
    setting.key = field["key"].string();
    setting.title = field["title"].string();
    // An absent default stays nullopt, and toJSON then omits the key. Absence therefore survives a
    // round trip instead of turning into an empty string.
    if (auto value = field.optional("defaultValue")) setting.defaultValue = value->string();
    return setting;
}

JSONValue SourceSetting::toJSON() const {
    JSONObjectBuilder object({{"key", key}, {"title", title}});
    object.setIfPresent("defaultValue", defaultValue);
    return std::move(object).build();
}

}  // namespace karvel
