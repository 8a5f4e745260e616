/*
 * Audits a source's catalogue within fixed limits. A walk over one feed counts distinct manga ids
 * and flags whether it stopped at a limit. Then the ids sampled from page 1 have their chapters
 * listed, and their last and first chapters by number are probed for pages. Results accumulate in
 * one CatalogueAudit, which toJSON renders with every value as text.
 */
#include "cli/CatalogueAudit.h"

#include <span>

#include "cli/CatalogueStatistics.h"
#include "cli/LiveResultLines.h"
#include "cli/Output.h"
#include "contract/ContentRating.h"
#include "platform/Error.h"
#include "platform/JSONEncoding.h"

namespace karvel::cli {

namespace {

// Joins with commas and no spaces: {12, 0, 340} gives "12,0,340", and an empty list gives an empty
// string.
std::string joinedCounts(const std::vector<std::size_t>& counts) {
    std::string text;
    for (const std::size_t count : counts) {
        if (!text.empty()) text += ',';
        text += std::to_string(count);
    }
    return text;
}

void checkSampledManga(MangaSource& source, const std::string& mangaID, CatalogueAudit& audit) {
    std::vector<SourceChapter> chapters;
    try {
        chapters = source.chapters(mangaID);
    } catch (...) {
        return;  // a failed list counts as an empty one
    }
    if (chapters.empty()) return;
    audit.chapterCounts.push_back(chapters.size());
    const auto newest = newestDate(publishedDates(chapters));
    // Keeps the running maximum across sampled manga; a manga whose chapters carry no dates leaves
    // it unchanged.
    if (newest && (!audit.newestChapter || isLaterDate(*newest, *audit.newestChapter))) audit.newestChapter = newest;

    const auto sorted = sortedByChapterNumber(chapters);
    // probePair gives the last chapter and then the first, so a one-chapter manga is probed twice
    // and counted twice.
    for (const SourceChapter* chapter : probePair(sorted)) {
        if (probeChapterReadability(source, chapter->id) == ChapterReadability::readable) {
            ++audit.readable;
        } else {
            ++audit.unreadable;
        }
    }
}

}  // namespace

CatalogueAudit auditCatalogue(MangaSource& source, CatalogueFeed feed, const CatalogueAuditLimits& limits) {
    CatalogueAudit audit;
    SeenMangaIDs seen;
    std::vector<std::string> sample;
    for (std::int64_t page = 1;; ++page) {
        SearchPage listing;
        try {
            listing = requestCataloguePage(source, feed, page);
        } catch (...) {
            audit.listError = describeCurrentException();
            // Clears a truncation flag the previous page set, since this walk ended on a failure
            // rather than at a limit.
            audit.truncated = false;
            break;
        }
        const bool broughtNew = !newItems(listing.items, seen).empty();
        // Taken from the page as returned, so a repeated id is sampled again.
        if (page == 1) {
            for (const SourceManga& item : leading(listing.items, limits.sample)) sample.push_back(item.id);
        }
        if (!listing.hasNextPage || !broughtNew) {
            audit.truncated = false;
            break;
        }
        audit.truncated = true;
        // With pages 8, a page 8 that brings new ids and announces a next page sets truncated and
        // stops without requesting page 9.
        if (page >= limits.pages || seen.size() >= limits.identifiers) break;
    }
    audit.catalogue = seen.size();

    for (const std::string& mangaID : sample) {
        ++audit.sampled;
        checkSampledManga(source, mangaID, audit);
    }
    return audit;
}

JSONValue CatalogueAudit::toJSON(const SourceManifest& manifest) const {
    std::string catalogueText = std::to_string(catalogue);
    // A trailing '+' marks a count cut short by a limit, such as "412+".
    if (truncated) catalogueText += '+';
    return JSONObjectBuilder({
                                 {"id", manifest.id},
                                 {"rating", std::string(rawValue(manifest.content.rating))},
                                 {"catalogue", std::move(catalogueText)},
                                 {"listError", listError.value_or("")},
                                 {"sampled", std::to_string(sampled)},
                                 {"chapters", joinedCounts(chapterCounts)},
                                 {"readable", std::to_string(readable)},
                                 {"unreadable", std::to_string(unreadable)},
                                 {"newestChapter", isoDateString(newestChapter).value_or("")},
                             })
        .build();
}

}  // namespace karvel::cli
