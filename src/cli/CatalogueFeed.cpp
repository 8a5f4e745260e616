/*
 * Chooses and requests the listing a catalogue walk reads. A definition with `latest` set uses the
 * latest feed; any other definition uses an empty browse search.
 */
#include "cli/CatalogueFeed.h"

namespace karvel::cli {

CatalogueFeed catalogueFeedOf(const DeclarativeSourceDefinition& definition) noexcept {
    return definition.latest ? CatalogueFeed::latest : CatalogueFeed::browse;
}

SearchPage requestCataloguePage(MangaSource& source, CatalogueFeed feed, std::int64_t page) {
    if (feed == CatalogueFeed::latest) return source.latest(page);
    return source.search("", {}, page);
}

}  // namespace karvel::cli
