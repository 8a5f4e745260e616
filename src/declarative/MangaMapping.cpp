/*
 * Decodes and encodes a manga mapping as a JSON object with one key per field, using the same key
 * names in both directions. The id and title rules are always read and always written. Every other
 * field is optional: it is absent when its key is missing, and it is left out of the output when
 * unset.
 */
#include "declarative/MangaMapping.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MangaMapping MangaMapping::fromJSON(const JSONField& field) {
    MangaMapping mapping;
    // Unlike the optional fields below, id and title are read through field[...], with no fallback
    // to absence.
    mapping.id = ExtractionRule::fromJSON(field["id"]);
    mapping.title = ExtractionRule::fromJSON(field["title"]);
    mapping.alternativeTitles = field.optional("alternativeTitles", &ExtractionRule::fromJSON);
    mapping.authors = field.optional("authors", &ExtractionRule::fromJSON);
    mapping.artists = field.optional("artists", &ExtractionRule::fromJSON);
    mapping.description = field.optional("description", &ExtractionRule::fromJSON);
    mapping.coverURL = field.optional("coverURL", &ExtractionRule::fromJSON);
    mapping.status = field.optional("status", &ExtractionRule::fromJSON);
    mapping.tags = field.optional("tags", &ExtractionRule::fromJSON);
    mapping.contentRating = field.optional("contentRating", &ExtractionRule::fromJSON);
    mapping.viewerHint = field.optional("viewerHint", &ExtractionRule::fromJSON);
    mapping.publicationType = field.optional("publicationType", &ExtractionRule::fromJSON);
    mapping.aniListID = field.optional("aniListID", &ExtractionRule::fromJSON);
    mapping.myAnimeListID = field.optional("myAnimeListID", &ExtractionRule::fromJSON);
    mapping.latestChapterTitle = field.optional("latestChapterTitle", &ExtractionRule::fromJSON);
    mapping.latestChapterNumber = field.optional("latestChapterNumber", &ExtractionRule::fromJSON);
    mapping.latestChapterDate = field.optional("latestChapterDate", &ExtractionRule::fromJSON);
    // The date format is the one field decoded as a DateParsingRule rather than an ExtractionRule.
    mapping.latestChapterDateFormat = field.optional("latestChapterDateFormat", &DateParsingRule::fromJSON);
    return mapping;
}

JSONValue MangaMapping::toJSON() const {
    JSONObjectBuilder object;
    object.set("id", id.toJSON());
    object.set("title", title.toJSON());
    // Optional rules are written only when set, which matches fromJSON treating a missing key as
    // absent.
    object.setIfPresent("alternativeTitles", alternativeTitles);
    object.setIfPresent("authors", authors);
    object.setIfPresent("artists", artists);
    object.setIfPresent("description", description);
    object.setIfPresent("coverURL", coverURL);
    object.setIfPresent("status", status);
    object.setIfPresent("tags", tags);
    object.setIfPresent("contentRating", contentRating);
    object.setIfPresent("viewerHint", viewerHint);
    object.setIfPresent("publicationType", publicationType);
    object.setIfPresent("aniListID", aniListID);
    object.setIfPresent("myAnimeListID", myAnimeListID);
    object.setIfPresent("latestChapterTitle", latestChapterTitle);
    object.setIfPresent("latestChapterNumber", latestChapterNumber);
    object.setIfPresent("latestChapterDate", latestChapterDate);
    object.setIfPresent("latestChapterDateFormat", latestChapterDateFormat);
    return std::move(object).build();
}

}  // namespace karvel
