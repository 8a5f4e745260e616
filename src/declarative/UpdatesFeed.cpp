/*
 * Builds the updates page. It runs the source's updates operation with an empty query and drops
 * repeated manga ids, keeping the first. Depending on the definition's flags, it then keeps only
 * manga also found on nearby latest pages and sorts them by latest chapter date. Each latest page
 * is a full search run, so the cross-check costs up to three more operations.
 */
#include "declarative/UpdatesFeed.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>

#include "contract/SourceError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "declarative/SearchOperation.h"

namespace karvel {

namespace {

// E.g. page 5 reads latest pages 4, 5 and 6; page 1 reads pages 1 and 2; page 0 reads page 1 only.
std::unordered_set<std::string> latestWindowIDs(const DeclarativeMangaSource& source,
                                                const SearchOperationDefinition& latest, std::int64_t page) {
    std::unordered_set<std::string> ids;
    // Pages max(1, page − 1) through page + 1; at the top of the range the window
    // ends at the page itself. Below page 0 the window is empty.
    const std::int64_t first = page <= 1 ? 1 : page - 1;
    const std::int64_t last = page == std::numeric_limits<std::int64_t>::max() ? page : page + 1;
    if (first > last) return ids;
    // The loop stops right after n == last instead of testing n <= last, so ++n never goes past
    // the int64 maximum.
    for (std::int64_t n = first;; ++n) {
        for (auto& manga : runSearchOperation(source, latest, std::string(), {}, n).items) ids.insert(std::move(manga.id));
        if (n == last) break;
    }
    return ids;
}

}  // namespace

SearchPage runUpdatesFeed(const DeclarativeMangaSource& source, std::int64_t page) {
    const DeclarativeSourceDefinition& definition = source.definition();
    // A source without an updates operation fails here.
    if (!definition.updates) throw SourceError::unsupportedOperation();
    SearchPage result = runSearchOperation(source, *definition.updates, std::string(), {}, page);

    std::unordered_set<std::string> seen;
    std::vector<SourceManga> unique;
    unique.reserve(result.items.size());
    for (auto& manga : result.items) {
        // Keeps the first item for each id and preserves the feed's order.
        if (seen.insert(manga.id).second) unique.push_back(std::move(manga));
    }
    result.items = std::move(unique);

    // Without a latest operation this flag has no effect.
    if (definition.updatesRequireLatest.value_or(false) && definition.latest) {
        const auto latestIDs = latestWindowIDs(source, *definition.latest, page);
        // An empty window, which happens for pages below 0, removes every item.
        std::erase_if(result.items, [&](const SourceManga& manga) { return !latestIDs.count(manga.id); });
    }

    if (definition.updatesSortByChapterDate.value_or(false)) {
        // Items without a chapter date are dropped before sorting, so the comparator can read both
        // dates directly.
        std::erase_if(result.items, [](const SourceManga& manga) {
            return !manga.latestChapter || !manga.latestChapter->publishedAt;
        });
        // Newest first; stable_sort keeps the feed's order among items with equal dates.
        std::stable_sort(result.items.begin(), result.items.end(), [](const SourceManga& a, const SourceManga& b) {
            return *a.latestChapter->publishedAt > *b.latestChapter->publishedAt;
        });
    }
    return result;
}

}  // namespace karvel
