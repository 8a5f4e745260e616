#pragma once

#include <cstdint>

#include "contract/MangaSource.h"
#include "contract/SearchPage.h"
#include "declarative/DeclarativeSourceDefinition.h"

namespace karvel::cli {

/// Which listing a catalogue walk reads, the same for every page of a run.
enum class CatalogueFeed {
    /// `latest(page)`.
    latest,
    /// The browse search: `search("", {}, page)`.
    browse,
};

/// The latest feed when the definition has one, else the browse search.
CatalogueFeed catalogueFeedOf(const DeclarativeSourceDefinition& definition) noexcept;

/// Page `page` (from 1) of the feed; the source's failure propagates.
SearchPage requestCataloguePage(MangaSource& source, CatalogueFeed feed, std::int64_t page);

}  // namespace karvel::cli
