#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "contract/MangaSource.h"
#include "contract/SourceChapter.h"
#include "contract/SourceManga.h"
#include "platform/Date.h"

namespace karvel::cli {

// The list operations the catalogue audit and the catalogue report share. All
// are pure except `isNewMangaID`, which grows the caller's set, and
// `probeChapterReadability`, which asks the source for one page list.
//
// A chapter number that is NaN counts as absent everywhere here: it would make
// the order by number undefined and never equal itself when numbers are counted.

/// The identifiers of the distinct manga a catalogue walk has met.
using SeenMangaIDs = std::unordered_set<std::string>;

/// Inserts the manga's id into `seen`; true when it was not there before.
bool isNewMangaID(const SourceManga& manga, SeenMangaIDs& seen);

/// Tests every item in page order, so every id enters `seen` (a repeat within the
/// page is new only at its first place), and gives the items that were new.
/// The pointers point into `items`.
std::vector<const SourceManga*> newItems(std::span<const SourceManga> items, SeenMangaIDs& seen);

/// The publication dates that are present, in chapter order.
std::vector<Date> publishedDates(std::span<const SourceChapter> chapters);
/// The latest of `dates`; none for an empty list.
std::optional<Date> newestDate(std::span<const Date> dates);
/// Orders dates newest first: true when `first` is strictly later than `second`.
bool isLaterDate(Date first, Date second) noexcept;

/// The chapter numbers that are present (NaN is not), in chapter order.
std::vector<double> chapterNumbers(std::span<const SourceChapter> chapters);
/// How many different values `numbers` holds, values being the same when they
/// compare equal (so 0 and -0 are one). `numbers` must hold no NaN.
std::size_t distinctNumberCount(std::span<const double> numbers);

/// Where a chapter goes in the order by number: its number, 0 when it has none.
double chapterSortKey(const SourceChapter& chapter) noexcept;
/// The chapters in ascending key order; chapters with equal keys keep their
/// order. The pointers point into `chapters`.
std::vector<const SourceChapter*> sortedByChapterNumber(std::span<const SourceChapter> chapters);
/// The chapters that are present, in order.
std::vector<const SourceChapter*> nonNilChapters(std::span<const SourceChapter* const> chapters);
/// The chapters the audit probes, from a list in the order by number: the last,
/// then the first (one chapter twice); nothing for an empty list.
std::vector<const SourceChapter*> probePair(std::span<const SourceChapter* const> sorted);

enum class ChapterReadability { readable, unreadable };
/// Asks `source` for the chapter's pages: readable with two pages or more;
/// unreadable with one or none, or when the request fails (the error is dropped).
ChapterReadability probeChapterReadability(MangaSource& source, const std::string& chapterID);

}  // namespace karvel::cli
