/*
 * Compares, reads and writes chapter records. Equality compares the text fields with sameText and
 * the numbers, date and URL with ==. fromJSON requires "id", "mangaID" and "language" and reads
 * every other member only when present. toJSON writes optional members only when they are set, so
 * an absent member stays absent through a round trip.
 */
#include "contract/SourceChapter.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

bool SourceChapter::operator==(const SourceChapter& other) const {
    return sameText(id, other.id) && sameText(mangaID, other.mangaID) &&
           sameText(title, other.title) && chapterNumber == other.chapterNumber &&
           volumeNumber == other.volumeNumber && sameText(language, other.language) &&
           publishedAt == other.publishedAt && sameText(scanlator, other.scanlator) &&
           externalURL == other.externalURL;
}

SourceChapter SourceChapter::fromJSON(const JSONField& field, DateCoding dates) {
    SourceChapter chapter;
    chapter.id = field["id"].string();
    chapter.mangaID = field["mangaID"].string();
    if (auto title = field.optional("title")) chapter.title = title->string();
    if (auto number = field.optional("chapterNumber")) chapter.chapterNumber = number->number();
    if (auto volume = field.optional("volumeNumber")) chapter.volumeNumber = volume->number();
    chapter.language = field["language"].string();
    // The date is decoded with the coding the caller passes, so toJSON needs the same coding to
    // write it back in the same form.
    if (auto publishedAt = field.optional("publishedAt")) chapter.publishedAt = publishedAt->date(dates);
    if (auto scanlator = field.optional("scanlator")) chapter.scanlator = scanlator->string();
    // The member-pointer overload reads the URL only when "externalURL" is present, and the
    // chapter counts as unreadable only in that case.
    chapter.externalURL = field.optional("externalURL", &JSONField::url);
    return chapter;
}

JSONValue SourceChapter::toJSON(DateCoding dates) const {
    JSONObjectBuilder object({{"id", id}, {"mangaID", mangaID}});
    object.setIfPresent("title", title);
    object.setIfPresent("chapterNumber", chapterNumber);
    object.setIfPresent("volumeNumber", volumeNumber);
    object.set("language", language);
    // The date is written with the coding given here, not with the one used when reading.
    if (publishedAt) object.set("publishedAt", encodeDate(*publishedAt, dates));
    object.setIfPresent("scanlator", scanlator);
    object.setIfPresent("externalURL", externalURL);
    return std::move(object).build();
}

}  // namespace karvel
