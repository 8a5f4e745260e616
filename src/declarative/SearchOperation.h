#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contract/SearchPage.h"
#include "contract/SourceFilter.h"
#include "declarative/SearchOperationDefinition.h"

namespace karvel {

class DeclarativeMangaSource;

/// One run of a search-shaped operation (search, browse, latest, updates and
/// collection pages) for a query, chosen filters and a page. Page, offset and
/// filters are checked before anything is sent; records that fail to map are
/// skipped, and the first failure is thrown only when none maps.
SearchPage runSearchOperation(const DeclarativeMangaSource& source, const SearchOperationDefinition& operation,
                              const std::string& query, const std::vector<SourceFilter>& filters, std::int64_t page);

/// Whether `title` contains `query` once both are folded: diacritics dropped
/// (NFD, nonspacing marks removed), then case folded in the root locale.
bool titleContainsQuery(std::string_view title, std::string_view query);

}  // namespace karvel
