#include "declarative/ChapterMapping.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

ChapterMapping ChapterMapping::fromJSON(const JSONField& field) {
    ChapterMapping mapping;
    mapping.id = ExtractionRule::fromJSON(field["id"]);
    mapping.title = optionalRecord<ExtractionRule>(field, "title");
    mapping.chapterNumber = optionalRecord<ExtractionRule>(field, "chapterNumber");
    mapping.volumeNumber = optionalRecord<ExtractionRule>(field, "volumeNumber");
    mapping.language = ExtractionRule::fromJSON(field["language"]);
    mapping.scanlator = optionalRecord<ExtractionRule>(field, "scanlator");
    mapping.publishedAt = optionalRecord<ExtractionRule>(field, "publishedAt");
    mapping.publishedAtDate = optionalRecord<DateParsingRule>(field, "publishedAtDate");
    mapping.externalURL = optionalRecord<ExtractionRule>(field, "externalURL");
    mapping.skipWhenTrue = optionalRecord<ExtractionRule>(field, "skipWhenTrue");
    return mapping;
}

JSONValue ChapterMapping::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    object.set("id", id.toJSON());
    setRecord(object, "title", title);
    setRecord(object, "chapterNumber", chapterNumber);
    setRecord(object, "volumeNumber", volumeNumber);
    object.set("language", language.toJSON());
    setRecord(object, "scanlator", scanlator);
    setRecord(object, "publishedAt", publishedAt);
    setRecord(object, "publishedAtDate", publishedAtDate);
    setRecord(object, "externalURL", externalURL);
    setRecord(object, "skipWhenTrue", skipWhenTrue);
    return object;
}

}  // namespace karvel
