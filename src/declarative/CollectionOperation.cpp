/*
 * Serves a named collection by running the search operation, or the latest operation, with the
 * collection's preset query and filters.
 */
#include "declarative/CollectionOperation.h"

#include "contract/SourceError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "declarative/SearchOperation.h"

namespace karvel {

// A collection without filters yields an empty list.
std::vector<SourceFilter> collectionFilters(const CollectionDefinition& collection) {
    std::vector<SourceFilter> filters;
    if (!collection.filters) return filters;
    // The map already holds its identifiers in byte order.
    filters.reserve(collection.filters->size());
    // `std::map` iterates its keys in ascending order, so the filters come out sorted by
    // identifier.
    for (const auto& [id, value] : *collection.filters) filters.push_back({id, value});
    return filters;
}

SearchPage runCollectionOperation(const DeclarativeMangaSource& source, const std::string& id, std::int64_t page) {
    const DeclarativeSourceDefinition& definition = source.definition();
    if (!definition.collections) throw SourceError::unsupportedOperation();
    for (const auto& collection : *definition.collections) {
        if (collection.id != id) continue;
        const SearchOperationDefinition& operation =
            collection.usesLatest.value_or(false) && definition.latest ? *definition.latest : definition.search;
        // A collection without a query runs the search with an empty query.
        return runSearchOperation(source, operation, collection.query.value_or(""), collectionFilters(collection),
                                  page);
    }
    throw SourceError::unsupportedOperation();
}

}  // namespace karvel
