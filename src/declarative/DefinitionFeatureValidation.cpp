/*
 * Checks the feature-level parts of a declarative source definition: schema-version gates, byte
 * and count limits, and rules that join fields or operations, such as chapter dates, page sizes,
 * filters, collections, update and latest operations, HTML fields and script fallbacks. Each of
 * the three public phase functions throws a DeclarativeDefinitionError at the first broken rule,
 * so later checks in that phase never run. Byte limits are compared with string size, so they
 * count UTF-8 bytes, not characters. Filter and collection ids are tracked as string_views into
 * the definition, which must outlive the call.
 */
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "declarative/DeclarativeDefinitionError.h"
#include "declarative/DefinitionValidationPhases.h"

namespace karvel::definitionvalidation {

namespace {

using Error = DeclarativeDefinitionError;

constexpr std::size_t maximumDateFormats = 4;
constexpr std::size_t maximumDateFormatBytes = 64;
constexpr std::size_t maximumLocaleBytes = 32;
constexpr std::int64_t maximumPageSize = 500;
constexpr std::int64_t maximumChapterPages = 20;
constexpr std::size_t maximumFilters = 16;
constexpr std::size_t maximumIdentifierBytes = 64;
constexpr std::size_t maximumFilterTitleBytes = 128;
constexpr std::size_t maximumOptions = 256;
constexpr std::size_t maximumFilterValueBytes = 256;
constexpr std::size_t maximumCollections = 8;
constexpr std::size_t maximumCollectionTitleBytes = 64;
constexpr std::size_t maximumCollectionQueryBytes = 256;
constexpr std::size_t maximumCollectionFilters = 16;
constexpr std::size_t maximumHTMLFieldBytes = 256;
constexpr std::size_t minimumMarkerBytes = 2;
constexpr std::size_t maximumMarkerBytes = 64;
constexpr std::size_t maximumScriptRecordsBytes = 256;

// Accepts 1 through 500 inclusive; 0, negatives and 501 fail.
bool withinPageSize(std::int64_t size) { return size >= 1 && size <= maximumPageSize; }

// publishedAt and publishedAtDate must be both present or both absent. When present, the rule
// needs one to four formats of 1–64 bytes each and, if given, a locale of at most 32 bytes. Every
// failure reports invalidDateParsing.
void checkChapterDateRule(const ChapterMapping& chapter) {
    if (chapter.publishedAt.has_value() != chapter.publishedAtDate.has_value())
        throw Error(Error::Kind::invalidDateParsing);
    if (!chapter.publishedAtDate) return;
    const auto& rule = *chapter.publishedAtDate;
    if (rule.formats.empty() || rule.formats.size() > maximumDateFormats)
        throw Error(Error::Kind::invalidDateParsing);
    for (const auto& format : rule.formats)
        if (format.empty() || format.size() > maximumDateFormatBytes) throw Error(Error::Kind::invalidDateParsing);
    if (rule.locale && rule.locale->size() > maximumLocaleBytes) throw Error(Error::Kind::invalidDateParsing);
}

// Each kind fixes its option count: text takes none, select at least one, toggle exactly one. The
// trailing false covers a kind value outside the three listed.
bool optionsFitKind(const SourceFilterDefinition& filter) {
    switch (filter.kind) {
        case SourceFilterDefinition::Kind::text: return filter.options.empty();
        case SourceFilterDefinition::Kind::select: return !filter.options.empty();
        case SourceFilterDefinition::Kind::toggle: return filter.options.size() == 1;
    }
    return false;
}

// Allows at most 16 filters, each with a unique value-name id of up to 64 bytes and a 1–128 byte
// title. Option titles are 1–128 bytes; option values and the default may be empty but are capped
// at 256 bytes. The option count must match the kind.
void checkFilterDefinitions(const std::vector<SourceFilterDefinition>& filters) {
    if (filters.size() > maximumFilters) throw Error(Error::Kind::invalidFilterDefinition);
    // A repeated id is caught when insert reports no new element, so a later filter reusing an
    // earlier id fails even if it is otherwise valid.
    std::set<std::string_view> ids;
    for (const auto& filter : filters) {
        const bool valid = [&] {
            if (!isValueName(filter.id) || filter.id.size() > maximumIdentifierBytes) return false;
            if (!ids.insert(filter.id).second) return false;
            if (filter.title.empty() || filter.title.size() > maximumFilterTitleBytes) return false;
            if (filter.options.size() > maximumOptions) return false;
            for (const auto& option : filter.options)
                if (option.title.empty() || option.title.size() > maximumFilterTitleBytes ||
                    option.value.size() > maximumFilterValueBytes)
                    return false;
            if (filter.defaultValue && filter.defaultValue->size() > maximumFilterValueBytes) return false;
            return optionsFitKind(filter);
        }();
        if (!valid) throw Error(Error::Kind::invalidFilterDefinition);
    }
}

// Returns false instead of throwing, so the caller picks the error kind. ids is shared by all
// collections of the definition, so the insert both records this id and rejects a repeat.
bool isValidCollection(const CollectionDefinition& collection, std::set<std::string_view>& ids, bool hasLatest) {
    if (!isValueName(collection.id) || collection.id.size() > maximumIdentifierBytes) return false;
    if (!ids.insert(collection.id).second) return false;
    if (collection.title.empty() || collection.title.size() > maximumCollectionTitleBytes) return false;
    if (collection.query && collection.query->size() > maximumCollectionQueryBytes) return false;
    if (collection.filters) {
        if (collection.filters->size() > maximumCollectionFilters) return false;
        for (const auto& [key, value] : *collection.filters)
            if (!isValueName(key) || key.size() > maximumIdentifierBytes || value.size() > maximumFilterValueBytes)
                return false;
    }
    // Fails only when usesLatest is true and the definition has no latest operation; an absent
    // usesLatest counts as false.
    return !(collection.usesLatest.value_or(false) && !hasLatest);
}

bool hasLatestChapter(const MangaMapping& mapping) {
    return mapping.latestChapterTitle || mapping.latestChapterNumber || mapping.latestChapterDate;
}

// An absent htmlField passes. A present one needs schema 6, a JSON format and 1–256 bytes. The
// version check comes first, so an old definition reports the version error even when the format
// is also wrong.
void checkHTMLField(const std::optional<std::string>& htmlField, DocumentFormat format, std::int64_t version) {
    if (!htmlField) return;
    if (version < 6) throw Error::requiresSchema6("htmlField");
    // The field's text is read from a JSON answer; an HTML answer has no fields to hold it.
    if (format != DocumentFormat::json) throw Error(Error::Kind::invalidExtractionRule);
    if (htmlField->empty() || htmlField->size() > maximumHTMLFieldBytes)
        throw Error(Error::Kind::invalidExtractionRule);
}

}  // namespace

// All version-4 gates run before any content check, so a definition below version 4 that uses a
// newer field reports which field needs schema 4, not a value error.
void validateMappings(const DeclarativeSourceDefinition& definition) {
    const auto v = definition.schemaVersion;
    const auto& chapter = definition.chapters.chapter;
    if (definition.latest && v < 4) throw Error::requiresSchema4("latest");
    if ((chapter.publishedAt || chapter.publishedAtDate) && v < 4) throw Error::requiresSchema4("publishedAt");
    if (chapter.externalURL && v < 4) throw Error::requiresSchema4("externalURL");
    if (definition.search.pageSize && v < 4) throw Error::requiresSchema4("pageSize");
    if (definition.filters && v < 4) throw Error::requiresSchema4("filters");
    const auto& searchManga = definition.search.manga;
    const auto& detailsManga = definition.manga.manga;
    if ((searchManga.viewerHint || detailsManga.viewerHint) && v < 4) throw Error::requiresSchema4("viewerHint");
    if ((searchManga.publicationType || detailsManga.publicationType) && v < 4)
        throw Error::requiresSchema4("publicationType");

    checkChapterDateRule(chapter);

    if (definition.search.pageSize && !withinPageSize(*definition.search.pageSize))
        throw Error(Error::Kind::invalidPageSize);
    // The page size of updates is left to the engine.
    if (definition.latest && definition.latest->pageSize && !withinPageSize(*definition.latest->pageSize))
        throw Error(Error::Kind::invalidPageSize);

    if (definition.filters) checkFilterDefinitions(*definition.filters);
}

// Collections use their own id set, so a collection may reuse a filter's id.
void validateFiltersAndCollections(const DeclarativeSourceDefinition& definition) {
    const auto v = definition.schemaVersion;
    if (definition.filters && v < 5) {
        for (const auto& filter : *definition.filters)
            if (filter.isHidden) throw Error::requiresSchema5("filters.isHidden");
    }
    if (!definition.collections) return;
    if (v < 5) throw Error::requiresSchema5("collections");
    const auto& collections = *definition.collections;
    if (collections.size() > maximumCollections) throw Error(Error::Kind::invalidCollection);
    std::set<std::string_view> ids;
    const bool hasLatest = definition.latest.has_value();
    for (const auto& collection : collections)
        if (!isValidCollection(collection, ids, hasLatest)) throw Error(Error::Kind::invalidCollection);
}

void validateOperationFeatures(const DeclarativeSourceDefinition& definition) {
    const auto v = definition.schemaVersion;
    const auto& latest = definition.latest;
    const auto& updates = definition.updates;

    // Not a version gate: this holds at every schema version.
    if (definition.updatesRequireLatest.value_or(false) && (!updates || !latest))
        throw Error::requiresSchema6("updatesRequireLatest needs both updates and latest");

    if (updates) {
        if (v < 6) throw Error::requiresSchema6("updates");
        if (updates->browseEndpoint) throw Error(Error::Kind::invalidEndpoint);
        if (updates->htmlField && updates->format != DocumentFormat::json) throw Error(Error::Kind::invalidEndpoint);
    }

    // Gathers the search, latest, updates and details mappings, skipping absent operations, so the
    // same two checks run on each.
    std::vector<const MangaMapping*> mappings{&definition.search.manga};
    if (latest) mappings.push_back(&latest->manga);
    if (updates) mappings.push_back(&updates->manga);
    mappings.push_back(&definition.manga.manga);
    for (const auto* mapping : mappings) {
        if (hasLatestChapter(*mapping) && v < 6) throw Error::requiresSchema6("latestChapter");
        if (mapping->latestChapterDate && !mapping->latestChapterDateFormat)
            throw Error(Error::Kind::invalidExtractionRule);
    }

    if (definition.chapters.chapter.skipWhenTrue && v < 6) throw Error::requiresSchema6("chapters.skipWhenTrue");

    const auto& search = definition.search;
    // This check precedes the version gate below, so a definition with browseRecords but no
    // browseEndpoint reports invalidEndpoint at any version.
    if (search.browseRecords && !search.browseEndpoint) throw Error(Error::Kind::invalidEndpoint);
    if (latest && latest->browseRecords && !latest->browseEndpoint) throw Error(Error::Kind::invalidEndpoint);
    if ((search.browseEndpoint || (latest && latest->browseEndpoint)) && v < 6)
        throw Error::requiresSchema6("search.browseEndpoint");
    if ((search.filterTitleByQuery || (latest && latest->filterTitleByQuery)) && v < 6)
        throw Error::requiresSchema6("search.filterTitleByQuery");

    checkHTMLField(search.htmlField, search.format, v);
    if (latest) checkHTMLField(latest->htmlField, latest->format, v);
    checkHTMLField(definition.pages.htmlField, definition.pages.format, v);

    if (const auto& fallback = definition.pages.scriptFallback) {
        if (v < 6) throw Error::requiresSchema6("pages.scriptFallback");
        // The marker must be 2–64 bytes, and records must be non-empty with a size of at most 256;
        // for example, a one-byte marker throws invalidExtractionRule.
        if (fallback->marker.size() < minimumMarkerBytes || fallback->marker.size() > maximumMarkerBytes ||
            fallback->records.empty() || fallback->records.size() > maximumScriptRecordsBytes)
            throw Error(Error::Kind::invalidExtractionRule);
    }

    const auto& chapters = definition.chapters;
    // Setting maximumPages alone still enters this block and then fails on the missing pageSize.
    // For example, pageSize 50 with maximumPages 20 passes, while maximumPages 0 or 21 throws
    // invalidPageSize.
    if (chapters.pageSize || chapters.maximumPages) {
        if (v < 6) throw Error::requiresSchema6("chapters.pageSize");
        if (!chapters.pageSize || !withinPageSize(*chapters.pageSize)) throw Error(Error::Kind::invalidPageSize);
        if (chapters.maximumPages && (*chapters.maximumPages < 1 || *chapters.maximumPages > maximumChapterPages))
            throw Error(Error::Kind::invalidPageSize);
    }
}

}  // namespace karvel::definitionvalidation
