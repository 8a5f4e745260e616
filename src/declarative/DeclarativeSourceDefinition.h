/*
 * Declares the root of a definition document: a schema version, four required operations (search,
 * manga, chapters, pages) and the optional latest, updates, filters, collections and two updates
 * flags. It is a plain value type that decodes, encodes and compares as a whole.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "contract/SourceFilterDefinition.h"
#include "declarative/ChaptersOperationDefinition.h"
#include "declarative/CollectionDefinition.h"
#include "declarative/MangaOperationDefinition.h"
#include "declarative/PagesOperationDefinition.h"
#include "declarative/SearchOperationDefinition.h"

namespace karvel {

/// The root of a declarative definition document. Decoding checks shape only;
/// every rule on meaning belongs to the validator.
struct DeclarativeSourceDefinition {
    // Defaults to 1, the lowest version the validator accepts; under it, preflight steps and
    // transforms are rejected.
    std::int64_t schemaVersion = 1;
    SearchOperationDefinition search;
    std::optional<SearchOperationDefinition> latest;
    // updates uses the search operation's type.
    std::optional<SearchOperationDefinition> updates;
    // nullopt here is distinct from false and is left out when encoded.
    std::optional<bool> updatesRequireLatest;
    std::optional<bool> updatesSortByChapterDate;
    MangaOperationDefinition manga;
    ChaptersOperationDefinition chapters;
    PagesOperationDefinition pages;
    std::optional<std::vector<SourceFilterDefinition>> filters;
    std::optional<std::vector<CollectionDefinition>> collections;

    // fromJSON starts from this and assigns each member.
    DeclarativeSourceDefinition() = default;
    DeclarativeSourceDefinition(std::int64_t schemaVersion, SearchOperationDefinition search,
                                MangaOperationDefinition manga, ChaptersOperationDefinition chapters,
                                PagesOperationDefinition pages,
                                std::optional<std::vector<SourceFilterDefinition>> filters,
                                std::optional<SearchOperationDefinition> latest,
                                std::optional<std::vector<CollectionDefinition>> collections,
                                std::optional<SearchOperationDefinition> updates,
                                std::optional<bool> updatesRequireLatest,
                                std::optional<bool> updatesSortByChapterDate);

    // Memberwise comparison covers every member, the optionals included.
    bool operator==(const DeclarativeSourceDefinition&) const = default;
    static DeclarativeSourceDefinition fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
