/*
 * Reads, writes and compares the brief newest-chapter record. Every field is optional on both
 * sides: an absent key decodes to nullopt, and an absent field is left out when encoding.
 */
#include "contract/SourceLatestChapter.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

// The title compares through sameText. The number and the date use their own ==.
bool SourceLatestChapter::operator==(const SourceLatestChapter& other) const {
    return sameText(title, other.title) && number == other.number &&
           publishedAt == other.publishedAt;
}

SourceLatestChapter SourceLatestChapter::fromJSON(const JSONField& field, DateCoding dates) {
    field.object();  // a record is an object, even when all its keys are optional
    SourceLatestChapter chapter;
    if (auto title = field.optional("title")) chapter.title = title->string();
    if (auto number = field.optional("number")) chapter.number = number->number();
    if (auto publishedAt = field.optional("publishedAt")) chapter.publishedAt = publishedAt->date(dates);
    return chapter;
}

// Pass the same DateCoding that fromJSON received for a date to read back as it was written.
JSONValue SourceLatestChapter::toJSON(DateCoding dates) const {
    JSONObjectBuilder object(JSONValue::Object{});
    object.setIfPresent("title", title);
    object.setIfPresent("number", number);
    if (publishedAt) object.set("publishedAt", encodeDate(*publishedAt, dates));
    return std::move(object).build();
}

}  // namespace karvel
