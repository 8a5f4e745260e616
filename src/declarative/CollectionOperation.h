#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/SearchPage.h"
#include "contract/SourceFilter.h"
#include "declarative/CollectionDefinition.h"

namespace karvel {

class DeclarativeMangaSource;

/// A collection's preset filters, in byte order of their identifiers.
std::vector<SourceFilter> collectionFilters(const CollectionDefinition& collection);

/// One page of the first collection named `id`: a search run (or a latest run,
/// when the collection asks for it and the definition has one) with the
/// collection's query and filters. `unsupportedOperation` when no collection has
/// that id.
SearchPage runCollectionOperation(const DeclarativeMangaSource& source, const std::string& id, std::int64_t page);

}  // namespace karvel
