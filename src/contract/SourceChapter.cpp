#include "contract/SourceChapter.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool SourceChapter::operator==(const SourceChapter& other) const {
    using recordcoding::sameText;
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
    if (auto publishedAt = field.optional("publishedAt")) chapter.publishedAt = publishedAt->date(dates);
    if (auto scanlator = field.optional("scanlator")) chapter.scanlator = scanlator->string();
    chapter.externalURL = recordcoding::decodeOptionalURL(field, "externalURL");
    return chapter;
}

JSONValue SourceChapter::toJSON(DateCoding dates) const {
    JSONValue object = JSONValue::object({{"id", id}, {"mangaID", mangaID}});
    recordcoding::setOptional(object, "title", title);
    recordcoding::setOptional(object, "chapterNumber", chapterNumber);
    recordcoding::setOptional(object, "volumeNumber", volumeNumber);
    object.set("language", language);
    if (publishedAt) object.set("publishedAt", encodeDate(*publishedAt, dates));
    recordcoding::setOptional(object, "scanlator", scanlator);
    recordcoding::setOptional(object, "externalURL", externalURL);
    return object;
}

}  // namespace karvel
