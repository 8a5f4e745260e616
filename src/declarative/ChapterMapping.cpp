/*
 * Reads and writes a declarative chapter mapping: one extraction rule per chapter field, plus a
 * date-parsing rule. id and language are read with field[...] and always written. Every other key
 * is optional: when absent it stays nullopt and is left out on writing.
 */
#include "declarative/ChapterMapping.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

ChapterMapping ChapterMapping::fromJSON(const JSONField& field) {
    ChapterMapping mapping;
    mapping.id = ExtractionRule::fromJSON(field["id"]);
    // The reader function is applied only when the key is present, and an absent key gives
    // nullopt.
    mapping.title = field.optional("title", &ExtractionRule::fromJSON);
    mapping.chapterNumber = field.optional("chapterNumber", &ExtractionRule::fromJSON);
    mapping.volumeNumber = field.optional("volumeNumber", &ExtractionRule::fromJSON);
    mapping.language = ExtractionRule::fromJSON(field["language"]);
    mapping.scanlator = field.optional("scanlator", &ExtractionRule::fromJSON);
    mapping.publishedAt = field.optional("publishedAt", &ExtractionRule::fromJSON);
    // Unlike its neighbours, this is a DateParsingRule rather than an ExtractionRule, kept next to
    // the publishedAt extraction rule.
    mapping.publishedAtDate = field.optional("publishedAtDate", &DateParsingRule::fromJSON);
    mapping.externalURL = field.optional("externalURL", &ExtractionRule::fromJSON);
    mapping.skipWhenTrue = field.optional("skipWhenTrue", &ExtractionRule::fromJSON);
    return mapping;
}

JSONValue ChapterMapping::toJSON() const {
    // Keys are written in the order they are read. setIfPresent skips any rule that is nullopt.
    JSONObjectBuilder object;
    object.set("id", id.toJSON());
    object.setIfPresent("title", title);
    object.setIfPresent("chapterNumber", chapterNumber);
    object.setIfPresent("volumeNumber", volumeNumber);
    object.set("language", language.toJSON());
    object.setIfPresent("scanlator", scanlator);
    object.setIfPresent("publishedAt", publishedAt);
    object.setIfPresent("publishedAtDate", publishedAtDate);
    object.setIfPresent("externalURL", externalURL);
    object.setIfPresent("skipWhenTrue", skipWhenTrue);
    return std::move(object).build();
}

}  // namespace karvel
