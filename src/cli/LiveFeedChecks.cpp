/*
 * Prints line-by-line summaries of live calls against a manga source: a trace from search through
 * details, chapters and pages, the first two updates pages, and the first page of each shelf.
 * Lines are printed as each call returns, so earlier lines stay when a later call throws; only
 * printShelves catches, one shelf at a time.
 */
#include "cli/LiveFeedChecks.h"

#include <cstdint>
#include <vector>

#include "cli/LiveResultLines.h"
#include "contract/PublicationStatus.h"
#include "platform/Error.h"

namespace karvel::cli {

namespace {

// The bracketed lists of the trace show at most two elements.
constexpr std::size_t tracedElements = 2;
// Each updates page lists at most four of its items below its count line.
constexpr std::size_t updatesItemLines = 4;
// Each shelf line names at most two titles, joined by " | ".
constexpr std::size_t shelfTitles = 2;

// "<step>: <count> — [<first two>]"
template <class T, class Render>
void printTraceLine(Output& output, std::string_view step, const std::vector<T>& items, Render render) {
    std::string line(step);
    line += ": ";
    line += std::to_string(items.size());
    line += liveSeparator;
    // The count is the full size but only the first two items are rendered: five chapters print
    // "chapters: 5" followed by two entries.
    line += bracketedList(render(leading(items, tracedElements)));
    output.printLine(line);
}

}  // namespace

void traceQuery(MangaSource& source, const std::string& query, Output& output) {
    // Search asks for page 1 with empty filters; an empty result ends the trace after its own
    // line.
    const SearchPage found = source.search(query, {}, 1);
    printTraceLine(output, "search", found.items, searchResultLines);
    if (found.items.empty()) return;
    // Details and chapters both go by the search item's id: a details record that
    // names another id must not redirect the chapters request.
    const std::string& mangaID = found.items.front().id;

    const SourceManga details = source.manga(mangaID);
    std::string line = "details: " + details.title + " cover=";
    // A missing cover prints the shared absent-value text, keeping the line shape fixed.
    line += details.coverURL ? std::string_view(details.coverURL->text()) : absentValueText;
    line += " status=";
    line += rawValue(details.status);
    output.printLine(line);

    const std::vector<SourceChapter> chapters = source.chapters(mangaID);
    printTraceLine(output, "chapters", chapters, chapterLines);
    // With no chapters there is no first chapter to fetch pages for.
    if (chapters.empty()) return;

    const std::vector<SourcePage> pages = source.pages(chapters.front().id);
    printTraceLine(output, "pages", pages, pageImageURLStrings);
}

void printUpdatesPages(MangaSource& source, Output& output) {
    // The pages are fixed at 1 and 2; page 2 is requested even when page 1 reports no next page.
    for (const std::int64_t number : {1, 2}) {
        const SearchPage page = source.updates(number);
        std::string line = "page " + std::to_string(number) + ": " + std::to_string(page.items.size());
        line += " items, next=";
        line += flagText(page.hasNextPage);
        output.printLine(line);
        for (const SourceManga& manga : leading(page.items, updatesItemLines)) output.printLine(updatesItemLine(manga));
    }
}

void printShelves(MangaSource& source, Output& output) {
    for (const SourceCollection& shelf : source.collections()) {
        std::string line = "shelf " + shelf.id + ": ";
        // A failing shelf turns into a FAILED line with the error's description and the loop goes
        // on to the next shelf; the call that lists the shelves is not guarded.
        try {
            const SearchPage page = source.collection(shelf.id, 1);
            line += std::to_string(page.items.size());
            line += " items";
            line += liveSeparator;
            line += titleList(page, shelfTitles, " | ");
        } catch (...) {
            line += "FAILED " + describeCurrentException();
        }
        output.printLine(line);
    }
}

}  // namespace karvel::cli
