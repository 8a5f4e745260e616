/*
 * Reads and writes a date rule as JSON: formats are always a string list, and the locale is
 * present only when set.
 */
#include "declarative/DateParsingRule.h"

#include "platform/JSONDecoding.h"

namespace karvel {

DateParsingRule DateParsingRule::fromJSON(const JSONField& field) {
    DateParsingRule rule;
    rule.formats = field["formats"].strings();
    // A missing "locale" key leaves the locale unset, so `toJSON` omits it again.
    if (auto locale = field.optional("locale")) rule.locale = locale->string();
    return rule;
}

JSONValue DateParsingRule::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    JSONValue::Array list;
    list.reserve(formats.size());
    for (const auto& format : formats) list.emplace_back(format);
    object.set("formats", JSONValue::array(std::move(list)));
    if (locale) object.set("locale", *locale);
    return object;
}

}  // namespace karvel
