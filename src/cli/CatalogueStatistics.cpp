/*
 * Implements the list helpers shared by the catalogue audit and the catalogue report. They
 * deduplicate manga ids across pages, extract dates and chapter numbers, order chapters by number
 * and choose which chapters to probe. Only isNewMangaID changes caller state, and only
 * probeChapterReadability calls the source. The other helpers build new vectors; newItems and
 * sortedByChapterNumber return pointers into the caller's span, which must outlive them.
 */
#include "cli/CatalogueStatistics.h"

#include <algorithm>
#include <cmath>

namespace karvel::cli {

namespace {

// Treats NaN like an absent number, so sorting stays a strict weak order and counting by equality
// stays consistent.
std::optional<double> presentNumber(const SourceChapter& chapter) noexcept {
    if (!chapter.chapterNumber || std::isnan(*chapter.chapterNumber)) return std::nullopt;
    return chapter.chapterNumber;
}

}  // namespace

// unordered_set::insert reports through .second whether the id was added; a duplicate leaves the
// set unchanged and gives false.
bool isNewMangaID(const SourceManga& manga, SeenMangaIDs& seen) { return seen.insert(manga.id).second; }

std::vector<const SourceManga*> newItems(std::span<const SourceManga> items, SeenMangaIDs& seen) {
    std::vector<const SourceManga*> fresh;
    for (const SourceManga& item : items) {
        if (isNewMangaID(item, seen)) fresh.push_back(&item);
    }
    return fresh;
}

std::vector<Date> publishedDates(std::span<const SourceChapter> chapters) {
    std::vector<Date> dates;
    for (const SourceChapter& chapter : chapters) {
        if (chapter.publishedAt) dates.push_back(*chapter.publishedAt);
    }
    return dates;
}

std::optional<Date> newestDate(std::span<const Date> dates) {
    if (dates.empty()) return std::nullopt;
    return *std::max_element(dates.begin(), dates.end());
}

bool isLaterDate(Date first, Date second) noexcept { return first > second; }

std::vector<double> chapterNumbers(std::span<const SourceChapter> chapters) {
    std::vector<double> numbers;
    for (const SourceChapter& chapter : chapters) {
        if (const auto number = presentNumber(chapter)) numbers.push_back(*number);
    }
    return numbers;
}

std::size_t distinctNumberCount(std::span<const double> numbers) {
    std::vector<double> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    // Adjacent `==` rather than a set of doubles: -0 and 0 sort as equals and
    // must count once.
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// Unnumbered chapters sort as number 0: chapters numbered 3, none and 1 are ordered none, 1, 3.
double chapterSortKey(const SourceChapter& chapter) noexcept { return presentNumber(chapter).value_or(0); }

std::vector<const SourceChapter*> sortedByChapterNumber(std::span<const SourceChapter> chapters) {
    std::vector<const SourceChapter*> sorted;
    sorted.reserve(chapters.size());
    for (const SourceChapter& chapter : chapters) sorted.push_back(&chapter);
    std::stable_sort(sorted.begin(), sorted.end(), [](const SourceChapter* a, const SourceChapter* b) {
        return chapterSortKey(*a) < chapterSortKey(*b);
    });
    return sorted;
}

std::vector<const SourceChapter*> nonNilChapters(std::span<const SourceChapter* const> chapters) {
    std::vector<const SourceChapter*> present;
    for (const SourceChapter* chapter : chapters) {
        if (chapter) present.push_back(chapter);
    }
    return present;
}

std::vector<const SourceChapter*> probePair(std::span<const SourceChapter* const> sorted) {
    // For a single chapter, back and front are the same pointer, so it appears twice. The nullptrs
    // made for an empty list are dropped by nonNilChapters.
    const std::array<const SourceChapter*, 2> pair{sorted.empty() ? nullptr : sorted.back(),
                                                  sorted.empty() ? nullptr : sorted.front()};
    return nonNilChapters(pair);
}

ChapterReadability probeChapterReadability(MangaSource& source, const std::string& chapterID) {
    try {
        // Swallows an exception of any type; a chapter with a single page counts as unreadable.
        if (source.pages(chapterID).size() >= 2) return ChapterReadability::readable;
    } catch (...) {
    }
    return ChapterReadability::unreadable;
}

}  // namespace karvel::cli
