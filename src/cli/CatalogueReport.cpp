/*
 * Builds the per-source catalogue report. Page 1 is read once, and up to `sample` of its items are
 * checked for detail fields, chapter numbering, newest date and whether the highest-numbered
 * chapter is readable. Only then are the remaining pages walked to count distinct ids within the
 * page and identifier caps. Every source call is wrapped, so a failure becomes a recorded
 * listError or a dropped probe. Counters accumulate in one CatalogueReport, which toJSON writes
 * with numeric counts and count lists.
 */
#include "cli/CatalogueReport.h"

#include <algorithm>
#include <span>

#include "cli/CatalogueStatistics.h"
#include "cli/LiveResultLines.h"
#include "contract/ContentRating.h"
#include "contract/PublicationStatus.h"
#include "platform/Error.h"
#include "platform/JSONEncoding.h"
#include "platform/Text.h"

namespace karvel::cli {

namespace {

void countDetails(const SourceManga& details, CatalogueReport& report) {
    // A description made only of whitespace counts as missing, as does an absent one.
    if (!text::trimView(details.description.value_or("")).empty()) ++report.description;
    if (!details.authors.empty() || !details.artists.empty()) ++report.authors;
    if (!details.tags.empty()) ++report.tags;
    if (details.status != PublicationStatus::unknown) ++report.status;
    if (details.coverURL) ++report.cover;
}

void checkSampledManga(MangaSource& source, const SourceManga& item, CatalogueReport& report) {
    std::optional<SourceManga> fetched;
    try {
        fetched = source.manga(item.id);
    } catch (...) {
        // The list item stands in for details that could not be read.
    }
    ++report.sampled;
    // When the details request fails, the list item's own fields are counted instead. The manga
    // still counts as sampled and still gets its chapter checks.
    countDetails(fetched ? *fetched : item, report);

    std::vector<SourceChapter> chapters;
    try {
        chapters = source.chapters(item.id);
    } catch (...) {
        return;  // a failed list counts as an empty one
    }
    if (chapters.empty()) return;
    report.chapters.push_back(chapters.size());
    if (const auto newest = newestDate(publishedDates(chapters))) report.newestDates.push_back(*newest);
    const std::vector<double> numbers = chapterNumbers(chapters);
    // Counts the copies beyond the first of each value. Five chapters numbered 1, 2, 2, 2 and one
    // unnumbered give duplicateNumbers 2 and unnumbered 1.
    report.duplicateNumbers.push_back(numbers.size() - distinctNumberCount(numbers));
    report.unnumbered.push_back(chapters.size() - numbers.size());

    // Takes the last chapter in number order. Unnumbered chapters sort with key 0, so when no
    // chapter has a number this is the last chapter in list order.
    const SourceChapter& probed = *sortedByChapterNumber(chapters).back();
    if (probeChapterReadability(source, probed.id) == ChapterReadability::readable) {
        ++report.readable;
    } else {
        ++report.unreadable;
    }
}

JSONValue countJSON(std::size_t count) { return JSONValue(static_cast<std::int64_t>(count)); }

JSONValue countsJSON(const std::vector<std::size_t>& counts) { return encodeList(counts, countJSON); }

}  // namespace

CatalogueReport reportCatalogue(MangaSource& source, CatalogueFeed feed, const CatalogueReportLimits& limits) {
    CatalogueReport report;
    SeenMangaIDs seen;
    std::vector<SourceManga> sample;
    bool goesOn = false;
    try {
        const SearchPage first = requestCataloguePage(source, feed, 1);
        // The walk goes on only if page 1 brought a new id and announced a next page. A failed
        // page 1 leaves the sample empty and goesOn false.
        goesOn = !newItems(first.items, seen).empty() && first.hasNextPage;
        // Taken from the page as returned, so a repeated id is sampled again.
        const auto leadingItems = leading(first.items, limits.sample);
        sample.assign(leadingItems.begin(), leadingItems.end());
    } catch (...) {
        report.listError = describeCurrentException();
    }

    // Every probe goes out before the second listing request.
    for (const SourceManga& item : sample) checkSampledManga(source, item, report);

    if (goesOn) {
        // Page 1 alone may already reach the identifier cap, which marks the catalogue incomplete
        // without asking for page 2.
        if (seen.size() >= limits.identifiers) {
            report.catalogueComplete = false;
        } else {
            for (std::int64_t page = 2;; ++page) {
                SearchPage listing;
                try {
                    listing = requestCataloguePage(source, feed, page);
                } catch (...) {
                    // Recorded in listError; the catalogue still counts as complete.
                    report.listError = describeCurrentException();
                    break;
                }
                const bool broughtNew = !newItems(listing.items, seen).empty();
                if (!listing.hasNextPage || !broughtNew) break;
                // Reached only when the page announced more and brought new ids. With pages 60,
                // page 60 is the last page requested.
                if (page >= limits.pages || seen.size() >= limits.identifiers) {
                    report.catalogueComplete = false;
                    break;
                }
            }
        }
    }
    report.catalogue = seen.size();
    // A stable sort with the strict later-than test puts the newest first; equal dates keep their
    // sample order.
    std::stable_sort(report.newestDates.begin(), report.newestDates.end(), isLaterDate);
    return report;
}

JSONValue CatalogueReport::toJSON(const SourceManifest& manifest) const {
    return JSONObjectBuilder({
                                 {"id", manifest.id},
                                 {"name", manifest.name},
                                 {"languages", encodeTexts(manifest.languages)},
                                 {"rating", std::string(rawValue(manifest.content.rating))},
                                 {"catalogue", countJSON(catalogue)},
                                 {"catalogueComplete", catalogueComplete},
                                 {"listError", listError.value_or("")},
                                 {"sampled", countJSON(sampled)},
                                 {"description", countJSON(description)},
                                 {"authors", countJSON(authors)},
                                 {"tags", countJSON(tags)},
                                 {"status", countJSON(status)},
                                 {"cover", countJSON(cover)},
                                 {"chapters", countsJSON(chapters)},
                                 {"readable", countJSON(readable)},
                                 {"unreadable", countJSON(unreadable)},
                                 {"duplicateNumbers", countsJSON(duplicateNumbers)},
                                 {"unnumbered", countsJSON(unnumbered)},
                                 {"newestDates", encodeTexts(isoDateStrings(newestDates))},
                             })
        .build();
}

}  // namespace karvel::cli
