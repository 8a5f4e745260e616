#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contract/SearchPage.h"
#include "contract/SourceChapter.h"
#include "contract/SourceManga.h"
#include "contract/SourcePage.h"
#include "platform/Date.h"

namespace karvel::cli {

// How the live checks write what a source returned: single values, the item
// renderers and the lists built from them. Every function here is pure.

/// Between a count and its list, and between a title and its latest chapter:
/// a space, U+2014 EM DASH and a space.
inline constexpr std::string_view liveSeparator = " \xE2\x80\x94 ";
/// What stands for an absent title, number or cover.
inline constexpr std::string_view absentValueText = "-";

/// "true" or "false".
std::string_view flagText(bool flag) noexcept;
/// The shortest text that reads back as the same number, whole numbers with
/// ".0": 7.0, 7.5, 100000.0.
std::string chapterNumberText(double number);

/// The first `count` items of `items` (fewer when there are fewer), in order.
template <class T>
std::span<const T> leading(const std::vector<T>& items, std::size_t count) {
    return std::span<const T>(items).first(std::min(count, items.size()));
}

/// `title [id] cover=<URL or ->` per manga.
std::vector<std::string> searchResultLines(std::span<const SourceManga> items);
/// `<title or -> #<number or -> [id]` per chapter.
std::vector<std::string> chapterLines(std::span<const SourceChapter> chapters);
/// The image URL's text per page.
std::vector<std::string> pageImageURLStrings(std::span<const SourcePage> pages);
/// The title per manga.
std::vector<std::string> mangaTitles(std::span<const SourceManga> items);
/// ISO 8601 text per date, in the list's order.
std::vector<std::string> isoDateStrings(std::span<const Date> dates);
/// The chapter number text; absent stays absent.
std::optional<std::string> optionalNumberDescription(std::optional<double> number);
/// The plain date text (2024-05-01 12:00:00 +0000); absent stays absent.
std::optional<std::string> optionalDateDescription(std::optional<Date> date);

/// The titles of the first `count` items of `page` joined with `separator`;
/// empty for a page without items.
std::string titleList(const SearchPage& page, std::size_t count, std::string_view separator);
/// A list literal of the texts: `["a", "b"]`, `[]` when empty. Each text is
/// quoted with \\ \" \' \t \n \r and \0 escaped, other ASCII controls as
/// \u{hh}; everything else, non-ASCII included, is written as it is.
std::string bracketedList(std::span<const std::string> texts);
/// The line of one item of the updates feed: two spaces, the title, the
/// separator, the latest chapter's title or "-", " #", its number or "-", a
/// space and its plain date or nothing.
std::string updatesItemLine(const SourceManga& manga);

}  // namespace karvel::cli
