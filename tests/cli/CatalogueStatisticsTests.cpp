/*
 * Unit-tests the helpers behind the catalogue walks. They remove repeated listing items using a
 * shared seen set, order chapters by number and choose the probe pair. They also count chapter
 * numbers and distinct values, collect published dates and probe a chapter's readability. Chapters
 * are built with CatalogueTestSource::chapter, with ids x0, x1, … following input order, so each
 * expected id list traces how a rule treats one input. The NaN, negative-zero and absent cases fix
 * the numeric edge rules that both walks rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/CatalogueStatistics.h"
#include "cli/CatalogueTestSource.h"

namespace karvel::cli {
namespace {

using testing::CatalogueTestSource;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The helpers return vectors of pointers, so results are compared through their ids.
std::vector<std::string> idsOf(const std::vector<const SourceManga*>& items) {
    std::vector<std::string> ids;
    for (const auto* item : items) ids.push_back(item->id);
    return ids;
}

std::vector<std::string> idsOf(const std::vector<const SourceChapter*>& chapters) {
    std::vector<std::string> ids;
    for (const auto* chapter : chapters) ids.push_back(chapter->id);
    return ids;
}

// Listing items with default fields and the given ids.
std::vector<SourceManga> page(std::initializer_list<const char*> ids) {
    std::vector<SourceManga> items;
    for (const char* id : ids) items.push_back(CatalogueTestSource::item(id));
    return items;
}

TEST(CatalogueStatistics, NewItemsAreTheFirstSightingOfEachIdentifier) {
    // The seen set persists across calls: a later page yields only ids never seen before, and an
    // id repeated within one page is kept only at its first position.
    SeenMangaIDs seen;
    const auto first = page({"a", "b", "a"});
    EXPECT_EQ(idsOf(newItems(first, seen)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen.size(), 2u);
    const auto again = page({"a", "b"});
    EXPECT_TRUE(newItems(again, seen).empty());
    const auto mixed = page({"b", "c", "c", "a"});
    EXPECT_EQ(idsOf(newItems(mixed, seen)), std::vector<std::string>{"c"});
    EXPECT_EQ(seen.size(), 3u);

    // isNewMangaID records the id as it tests it, so asking twice gives true and then false.
    EXPECT_TRUE(isNewMangaID(CatalogueTestSource::item("d"), seen));
    EXPECT_FALSE(isNewMangaID(CatalogueTestSource::item("d"), seen));
}

// Each row: the chapters' numbers in input order (ids x0, x1, …), the ids after
// sorting, and the probe pair.
TEST(CatalogueStatistics, OrdersChaptersByNumberStablyWithAbsentAndNaNAsZero) {
    using Number = std::optional<double>;
    // Sorting is ascending by key, with absent and NaN counted as 0, and it is stable, so equal
    // keys keep their input order: {2, absent, 1, 0} gives x1, x3, x2, x0. The probe pair is the
    // last sorted chapter and then the first, the same chapter twice for a single entry, and
    // nothing for none.
    const struct {
        std::vector<Number> numbers;
        std::vector<std::string> sorted;
        std::vector<std::string> probes;
    } cases[] = {
        {{2, std::nullopt, 1, 0}, {"x1", "x3", "x2", "x0"}, {"x0", "x1"}},
        {{-1, std::nullopt}, {"x0", "x1"}, {"x1", "x0"}},
        {{5, 5, 3}, {"x2", "x0", "x1"}, {"x1", "x2"}},
        {{std::nullopt, std::nullopt, std::nullopt}, {"x0", "x1", "x2"}, {"x2", "x0"}},
        {{nan, 1}, {"x0", "x1"}, {"x1", "x0"}},
        {{1, nan, -0.5, nan}, {"x2", "x1", "x3", "x0"}, {"x0", "x2"}},
        {{7}, {"x0"}, {"x0", "x0"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<SourceChapter> chapters;
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            chapters.push_back(CatalogueTestSource::chapter("x" + std::to_string(i), c.numbers[i]));
        SCOPED_TRACE(::testing::PrintToString(c.sorted));
        const auto sorted = sortedByChapterNumber(chapters);
        EXPECT_EQ(idsOf(sorted), c.sorted);
        EXPECT_EQ(idsOf(probePair(sorted)), c.probes);
        // The input keeps its order (NaN equals nothing, so compare by id).
        for (std::size_t i = 0; i < chapters.size(); ++i) EXPECT_EQ(chapters[i].id, "x" + std::to_string(i));
    }
}

TEST(CatalogueStatistics, ChapterNumbersLeaveOutAbsentAndNaNAndCountDistinctByEquality) {
    // chapterNumbers drops b (absent) and c (NaN) and keeps the rest in order; -0.0 keeps its
    // sign, as signbit shows.
    const std::vector<SourceChapter> chapters = {
        CatalogueTestSource::chapter("a", 2), CatalogueTestSource::chapter("b"),
        CatalogueTestSource::chapter("c", nan), CatalogueTestSource::chapter("d", 0),
        CatalogueTestSource::chapter("e", -0.0), CatalogueTestSource::chapter("f", 2)};
    const auto numbers = chapterNumbers(chapters);
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[1], 0);
    EXPECT_TRUE(std::signbit(numbers[2]));
    EXPECT_EQ(numbers[3], 2);

    // Distinct values are decided by ==, so 0 and -0.0 are one value: {-0.0, 1, 0, -0.0} has 2,
    // while 2.5 and 2.25 stay apart.
    const struct {
        std::vector<double> numbers;
        std::size_t distinct;
    } cases[] = {
        {{}, 0}, {{1, 2, 2}, 2}, {{3, 3, 3}, 1}, {{0, -0.0}, 1}, {{-0.0, 1, 0, -0.0}, 2}, {{2.5, 2.25, 2.5}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(distinctNumberCount(c.numbers), c.distinct) << ::testing::PrintToString(c.numbers);

    // The sort key maps NaN and absent numbers to 0 and keeps negative numbers, which is why an
    // absent chapter sorts after -1 in the cases above.
    EXPECT_EQ(chapterSortKey(CatalogueTestSource::chapter("n", nan)), 0);
    EXPECT_EQ(chapterSortKey(CatalogueTestSource::chapter("n")), 0);
    EXPECT_EQ(chapterSortKey(CatalogueTestSource::chapter("n", -3)), -3);
}

TEST(CatalogueStatistics, PublishedDatesSkipAbsentOnesAndTheNewestIsTheLatest) {
    const std::vector<SourceChapter> chapters = {
        CatalogueTestSource::chapter("a", 1, Date{200}), CatalogueTestSource::chapter("b", 2),
        CatalogueTestSource::chapter("c", 3, Date{900}), CatalogueTestSource::chapter("d", 4, Date{100})};
    // Dates keep their input order with absent ones skipped; newestDate takes the maximum, 900,
    // and gives nullopt when there are no dates.
    const auto dates = publishedDates(chapters);
    EXPECT_EQ(dates, (std::vector<Date>{Date{200}, Date{900}, Date{100}}));
    EXPECT_EQ(newestDate(dates), Date{900});

    const std::vector<SourceChapter> undated = {CatalogueTestSource::chapter("a", 1)};
    EXPECT_TRUE(publishedDates(undated).empty());
    EXPECT_EQ(newestDate(publishedDates(undated)), std::nullopt);

    // isLaterDate is strict: equal dates are not later.
    EXPECT_TRUE(isLaterDate(Date{2}, Date{1}));
    EXPECT_FALSE(isLaterDate(Date{1}, Date{1}));
    EXPECT_FALSE(isLaterDate(Date{1}, Date{2}));
}

TEST(CatalogueStatistics, NonNilChaptersKeepThePresentOnesInOrder) {
    const auto a = CatalogueTestSource::chapter("a");
    const auto b = CatalogueTestSource::chapter("b");
    // Null entries are dropped while order and repeats are kept, so a pointer listed twice appears
    // twice.
    const std::vector<const SourceChapter*> mixed = {nullptr, &a, nullptr, &b, &a};
    EXPECT_EQ(idsOf(nonNilChapters(mixed)), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_TRUE(nonNilChapters(std::vector<const SourceChapter*>{nullptr}).empty());
}

// Readable takes two pages; one, none or a failure is unreadable.
TEST(CatalogueStatistics, AProbedChapterIsReadableWithTwoPagesOrMore) {
    CatalogueTestSource source;
    // "failing" has no page count, so its pages call fails and the chapter counts as unreadable;
    // each probe makes exactly one pages call.
    source.pageCounts = {{"none", 0}, {"one", 1}, {"two", 2}, {"many", 40}};
    const struct {
        std::string chapterID;
        ChapterReadability readability;
    } cases[] = {
        {"none", ChapterReadability::unreadable},
        {"one", ChapterReadability::unreadable},
        {"two", ChapterReadability::readable},
        {"many", ChapterReadability::readable},
        {"failing", ChapterReadability::unreadable},
    };
    for (const auto& c : cases) EXPECT_EQ(probeChapterReadability(source, c.chapterID), c.readability) << c.chapterID;
    EXPECT_EQ(source.calls, (std::vector<std::string>{"pages none", "pages one", "pages two", "pages many",
                                                      "pages failing"}));
}

}  // namespace
}  // namespace karvel::cli
