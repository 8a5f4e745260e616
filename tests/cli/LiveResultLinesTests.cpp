/*
 * Tests the text builders behind live result output: search result lines, chapter lines, page
 * URLs, number and date descriptions, title lists, escaped bracketed lists and update lines. The
 * helpers build SourceManga, SourceChapter and SearchPage values that set only the fields these
 * builders read. A missing value is written as "-" (or "#-" for a number), numbers always get one
 * decimal place, and dates are cut to whole seconds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/LiveResultLines.h"
#include "platform/Date.h"

namespace karvel::cli {
namespace {

// The cover URL is parsed and dereferenced, so only valid URLs may be passed as covers.
SourceManga manga(std::string id, std::string title, std::optional<std::string> cover = std::nullopt) {
    SourceManga value;
    value.id = std::move(id);
    value.title = std::move(title);
    if (cover) value.coverURL = *URL::parse(*cover);
    return value;
}

SourceChapter chapter(std::string id, std::optional<std::string> title, std::optional<double> number) {
    SourceChapter value;
    value.id = std::move(id);
    value.title = std::move(title);
    value.chapterNumber = number;
    return value;
}

// Ids follow position: "m0", "m1", and so on.
SearchPage page(const std::vector<std::string>& titles) {
    SearchPage result;
    for (std::size_t i = 0; i < titles.size(); ++i) result.items.push_back(manga("m" + std::to_string(i), titles[i]));
    return result;
}

const Date mayFirst = *parseISO8601("2024-05-01T12:00:00Z");

// The separator is compared byte for byte, with an ASCII space on each side.
TEST(LiveResultLines, SeparatorIsSpaceEmDashSpace) { EXPECT_EQ(liveSeparator, "\x20\xE2\x80\x94\x20"); }

TEST(LiveResultLines, RendersMangaChaptersAndPages) {
    const std::vector<SourceManga> items = {manga("m1", "T"), manga("m2", "U", "https://provider.test/c/2.jpg")};
    // A missing cover is written as "cover=-"; a present one as its full URL text.
    EXPECT_EQ(searchResultLines(items),
              (std::vector<std::string>{"T [m1] cover=-", "U [m2] cover=https://provider.test/c/2.jpg"}));
    EXPECT_EQ(mangaTitles(items), (std::vector<std::string>{"T", "U"}));

    const std::vector<SourceChapter> chapters = {chapter("c1", std::nullopt, std::nullopt),
                                                 chapter("c2", "Start", 12), chapter("c3", "Half", 12.5)};
    // A chapter without a title or number prints "- #-". Whole numbers gain ".0", so 12 becomes
    // "#12.0".
    EXPECT_EQ(chapterLines(chapters),
              (std::vector<std::string>{"- #- [c1]", "Start #12.0 [c2]", "Half #12.5 [c3]"}));

    // Each page is built from an index, an image URL and an empty third field.
    const std::vector<SourcePage> pages = {{0, *URL::parse("https://provider.test/i/1.jpg"), {}},
                                           {1, *URL::parse("https://provider.test/i/2.jpg?x=1"), {}}};
    // URLs are written as given, query string included.
    EXPECT_EQ(pageImageURLStrings(pages),
              (std::vector<std::string>{"https://provider.test/i/1.jpg", "https://provider.test/i/2.jpg?x=1"}));
}

TEST(LiveResultLines, WritesValues) {
    const struct {
        std::optional<double> number;
        std::optional<std::string> text;
    } numbers[] = {{12, "12.0"}, {12.5, "12.5"}, {100000, "100000.0"}, {0, "0.0"}, {-3, "-3.0"}, {std::nullopt, {}}};
    for (const auto& c : numbers) EXPECT_EQ(optionalNumberDescription(c.number), c.text);

    // The 0.999-second fraction is dropped rather than rounded, so the time stays 12:00:00.
    const Date withFraction{mayFirst.secondsSince1970 + 0.999};
    EXPECT_EQ(optionalDateDescription(withFraction), "2024-05-01 12:00:00 +0000");
    EXPECT_EQ(optionalDateDescription(std::nullopt), std::nullopt);
    // isoDateStrings uses the ISO form with Z, unlike the spaced "+0000" form above.
    EXPECT_EQ(isoDateStrings(std::vector<Date>{withFraction, Date{0}}),
              (std::vector<std::string>{"2024-05-01T12:00:00Z", "1970-01-01T00:00:00Z"}));
    // -0.5 seconds becomes 23:59:59 of the previous day, so fractions go to the earlier second,
    // not toward zero.
    EXPECT_EQ(formatPlainDate(Date{-0.5}), "1969-12-31 23:59:59 +0000");
    EXPECT_EQ(flagText(true), "true");
    EXPECT_EQ(flagText(false), "false");
}

TEST(LiveResultLines, TitleListsTakeTheLeadingItems) {
    const struct {
        std::vector<std::string> titles;
        std::size_t count;
        const char* separator;
        const char* text;
    } cases[] = {
        {{}, 3, ", ", ""},
        {{"A"}, 3, ", ", "A"},
        {{"A", "B", "C", "D"}, 3, ", ", "A, B, C"},
        {{"A", "B", "C"}, 2, " | ", "A | B"},
        // Titles go into a title list as they are.
        {{"a\"b", "it's"}, 2, " | ", "a\"b | it's"},
        {{"B", "A", "B"}, 3, ", ", "B, A, B"},
    };
    // At most count titles are joined, in page order. Fewer titles are fine, and duplicates are
    // kept.
    for (const auto& c : cases) EXPECT_EQ(titleList(page(c.titles), c.count, c.separator), c.text);
}

TEST(LiveResultLines, BracketedListsEscapeEachElement) {
    const struct {
        std::vector<std::string> texts;
        const char* literal;
    } cases[] = {
        {{}, "[]"},
        {{"A", "B"}, "[\"A\", \"B\"]"},
        {{"a\"b"}, "[\"a\\\"b\"]"},
        {{"it's"}, "[\"it\\'s\"]"},
        {{"back\\slash"}, "[\"back\\\\slash\"]"},
        {{"\t\n\r"}, "[\"\\t\\n\\r\"]"},
        {{std::string(1, '\0')}, "[\"\\0\"]"},
        {{"\x1B", "\x7F", "\x01"}, "[\"\\u{1b}\", \"\\u{7f}\", \"\\u{01}\"]"},
        {{"\xC3\xA9", "\xE2\x80\x94"}, "[\"\xC3\xA9\", \"\xE2\x80\x94\"]"},
    };
    for (const auto& c : cases) EXPECT_EQ(bracketedList(c.texts), c.literal);
}

TEST(LiveResultLines, UpdatesItemLines) {
    SourceManga none = manga("m1", "T");
    // Each line starts with two spaces. Without a latest chapter, title and number are "-" and
    // "#-", and the missing date leaves the line ending in a space.
    EXPECT_EQ(updatesItemLine(none), "  T \xE2\x80\x94 - #- ");

    SourceManga full = manga("m2", "U");
    full.latestChapter = SourceLatestChapter{"Ch 5", 5, Date{mayFirst.secondsSince1970 + 0.4}};
    // The 0.4-second fraction is dropped from the date.
    EXPECT_EQ(updatesItemLine(full), "  U \xE2\x80\x94 Ch 5 #5.0 2024-05-01 12:00:00 +0000");

    SourceManga untitled = manga("m3", "V");
    untitled.latestChapter = SourceLatestChapter{std::nullopt, 7.5, std::nullopt};
    // A missing chapter title prints "-", and a missing date again leaves a trailing space.
    EXPECT_EQ(updatesItemLine(untitled), "  V \xE2\x80\x94 - #7.5 ");
}

}  // namespace
}  // namespace karvel::cli
