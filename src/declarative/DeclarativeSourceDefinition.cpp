/*
 * Builds a declarative definition from its parts, decodes it from JSON and encodes it back.
 * fromJSON reads the required operations with field[...] and the optional members with
 * field.optional. toJSON writes the required members unconditionally and the optional ones through
 * setIfPresent. Neither step checks meaning; the validator does that separately.
 */
#include "declarative/DeclarativeSourceDefinition.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

// The parameters are in a different order from the members; the initializer list follows member
// declaration order, which is also the order C++ initializes them in.
DeclarativeSourceDefinition::DeclarativeSourceDefinition(
    std::int64_t schemaVersion, SearchOperationDefinition search, MangaOperationDefinition manga,
    ChaptersOperationDefinition chapters, PagesOperationDefinition pages,
    std::optional<std::vector<SourceFilterDefinition>> filters, std::optional<SearchOperationDefinition> latest,
    std::optional<std::vector<CollectionDefinition>> collections, std::optional<SearchOperationDefinition> updates,
    std::optional<bool> updatesRequireLatest, std::optional<bool> updatesSortByChapterDate)
    : schemaVersion(schemaVersion),
      search(std::move(search)),
      latest(std::move(latest)),
      updates(std::move(updates)),
      updatesRequireLatest(updatesRequireLatest),
      updatesSortByChapterDate(updatesSortByChapterDate),
      manga(std::move(manga)),
      chapters(std::move(chapters)),
      pages(std::move(pages)),
      filters(std::move(filters)),
      collections(std::move(collections)) {}

DeclarativeSourceDefinition DeclarativeSourceDefinition::fromJSON(const JSONField& field) {
    DeclarativeSourceDefinition definition;
    // Read without a range check; validateSchemaVersion rejects values outside 1 to 6 later.
    definition.schemaVersion = field["schemaVersion"].integer();
    definition.search = SearchOperationDefinition::fromJSON(field["search"]);
    // latest and updates decode with the same SearchOperationDefinition decoder as search.
    definition.latest = field.optional("latest", &SearchOperationDefinition::fromJSON);
    definition.updates = field.optional("updates", &SearchOperationDefinition::fromJSON);
    // The flags stay optional, so an absent key decodes to nullopt and not to false.
    definition.updatesRequireLatest = field.optional("updatesRequireLatest", &JSONField::boolean);
    definition.updatesSortByChapterDate = field.optional("updatesSortByChapterDate", &JSONField::boolean);
    definition.manga = MangaOperationDefinition::fromJSON(field["manga"]);
    definition.chapters = ChaptersOperationDefinition::fromJSON(field["chapters"]);
    definition.pages = PagesOperationDefinition::fromJSON(field["pages"]);
    definition.filters = field.optional("filters", &JSONField::records<SourceFilterDefinition>);
    definition.collections = field.optional("collections", &JSONField::records<CollectionDefinition>);
    return definition;
}

JSONValue DeclarativeSourceDefinition::toJSON() const {
    JSONObjectBuilder object;
    object.set("schemaVersion", schemaVersion);
    object.set("search", search.toJSON());
    object.setIfPresent("latest", latest);
    object.setIfPresent("updates", updates);
    object.setIfPresent("updatesRequireLatest", updatesRequireLatest);
    object.setIfPresent("updatesSortByChapterDate", updatesSortByChapterDate);
    object.set("manga", manga.toJSON());
    object.set("chapters", chapters.toJSON());
    object.set("pages", pages.toJSON());
    object.setIfPresent("filters", filters);
    object.setIfPresent("collections", collections);
    // The builder is consumed by the move.
    return std::move(object).build();
}

}  // namespace karvel
