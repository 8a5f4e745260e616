#include "declarative/DeclarativeSourceDefinition.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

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
    definition.schemaVersion = field["schemaVersion"].integer();
    definition.search = SearchOperationDefinition::fromJSON(field["search"]);
    definition.latest = optionalRecord<SearchOperationDefinition>(field, "latest");
    definition.updates = optionalRecord<SearchOperationDefinition>(field, "updates");
    definition.updatesRequireLatest = optionalBool(field, "updatesRequireLatest");
    definition.updatesSortByChapterDate = optionalBool(field, "updatesSortByChapterDate");
    definition.manga = MangaOperationDefinition::fromJSON(field["manga"]);
    definition.chapters = ChaptersOperationDefinition::fromJSON(field["chapters"]);
    definition.pages = PagesOperationDefinition::fromJSON(field["pages"]);
    definition.filters = optionalRecords<SourceFilterDefinition>(field, "filters");
    definition.collections = optionalRecords<CollectionDefinition>(field, "collections");
    return definition;
}

JSONValue DeclarativeSourceDefinition::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    object.set("schemaVersion", schemaVersion);
    object.set("search", search.toJSON());
    setRecord(object, "latest", latest);
    setRecord(object, "updates", updates);
    setValue(object, "updatesRequireLatest", updatesRequireLatest);
    setValue(object, "updatesSortByChapterDate", updatesSortByChapterDate);
    object.set("manga", manga.toJSON());
    object.set("chapters", chapters.toJSON());
    object.set("pages", pages.toJSON());
    setRecords(object, "filters", filters);
    setRecords(object, "collections", collections);
    return object;
}

}  // namespace karvel
