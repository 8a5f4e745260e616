#include "declarative/MangaMapping.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

MangaMapping MangaMapping::fromJSON(const JSONField& field) {
    MangaMapping mapping;
    mapping.id = ExtractionRule::fromJSON(field["id"]);
    mapping.title = ExtractionRule::fromJSON(field["title"]);
    mapping.alternativeTitles = optionalRecord<ExtractionRule>(field, "alternativeTitles");
    mapping.authors = optionalRecord<ExtractionRule>(field, "authors");
    mapping.artists = optionalRecord<ExtractionRule>(field, "artists");
    mapping.description = optionalRecord<ExtractionRule>(field, "description");
    mapping.coverURL = optionalRecord<ExtractionRule>(field, "coverURL");
    mapping.status = optionalRecord<ExtractionRule>(field, "status");
    mapping.tags = optionalRecord<ExtractionRule>(field, "tags");
    mapping.contentRating = optionalRecord<ExtractionRule>(field, "contentRating");
    mapping.viewerHint = optionalRecord<ExtractionRule>(field, "viewerHint");
    mapping.publicationType = optionalRecord<ExtractionRule>(field, "publicationType");
    mapping.aniListID = optionalRecord<ExtractionRule>(field, "aniListID");
    mapping.myAnimeListID = optionalRecord<ExtractionRule>(field, "myAnimeListID");
    mapping.latestChapterTitle = optionalRecord<ExtractionRule>(field, "latestChapterTitle");
    mapping.latestChapterNumber = optionalRecord<ExtractionRule>(field, "latestChapterNumber");
    mapping.latestChapterDate = optionalRecord<ExtractionRule>(field, "latestChapterDate");
    mapping.latestChapterDateFormat = optionalRecord<DateParsingRule>(field, "latestChapterDateFormat");
    return mapping;
}

JSONValue MangaMapping::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    object.set("id", id.toJSON());
    object.set("title", title.toJSON());
    setRecord(object, "alternativeTitles", alternativeTitles);
    setRecord(object, "authors", authors);
    setRecord(object, "artists", artists);
    setRecord(object, "description", description);
    setRecord(object, "coverURL", coverURL);
    setRecord(object, "status", status);
    setRecord(object, "tags", tags);
    setRecord(object, "contentRating", contentRating);
    setRecord(object, "viewerHint", viewerHint);
    setRecord(object, "publicationType", publicationType);
    setRecord(object, "aniListID", aniListID);
    setRecord(object, "myAnimeListID", myAnimeListID);
    setRecord(object, "latestChapterTitle", latestChapterTitle);
    setRecord(object, "latestChapterNumber", latestChapterNumber);
    setRecord(object, "latestChapterDate", latestChapterDate);
    setRecord(object, "latestChapterDateFormat", latestChapterDateFormat);
    return object;
}

}  // namespace karvel
