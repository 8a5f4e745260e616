/*
 * Exercises mapChapter, which turns one JSON record into a SourceChapter using a prepared chapter
 * mapping, or returns nothing when the record is dropped. chapterMappingWith always supplies an id
 * path and a constant language, then appends the members under test. mappedWith runs that mapping
 * over a record whose v key holds the value under test. The tests pin how skip flags, external
 * links, numbers and dates are read. They also fix the order in which fields are checked, since
 * that order decides whether a bad record is dropped or fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "declarative/ChapterRecordMapping.h"
#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

ChapterMapping chapterMappingWith(std::string_view members) {
    std::string json = R"({"id": {"path": "id"}, "language": {"constant": "en"})";
    // The comma is added only when members are given, so an empty string yields just the two base
    // members.
    if (!members.empty()) json += ", " + std::string(members);
    return decodeFrom<ChapterMapping>(json + "}");
}

// The record {"id": "1", "v": <value>} mapped with `members`, which read "v".
std::optional<SourceChapter> mappedWith(std::string_view members, std::string_view value) {
    const auto mapping = chapterMappingWith(members);
    // The last argument becomes the chapter's mangaID.
    return mapChapter(jsonRecord(R"({"id": "1", "v": )" + std::string(value) + "}"), PreparedChapterMapping(mapping), {},
                      "m");
}

}  // namespace

// A JSON true or a text that is true once trimmed, in any case, drops the record, as does
// ["true"], while [" true"], "1", "yes", empty text and null keep it.
TEST(ChapterRecordMapping, SkipWhenTrueDropsOnlyATrueText) {
    struct Case {
        std::string value;
        bool dropped;
    } cases[] = {
        {R"("True")", true}, {R"(" true ")", true}, {"true", true},     {R"("TRUE")", true},
        {R"("1")", false},   {R"("yes")", false},   {"1", false},       {R"([" true"])", false},
        {R"("false")", false}, {R"("")", false},    {"null", false},    {R"(["true"])", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!mappedWith(R"("skipWhenTrue": {"path": "v"})", c.value).has_value(), c.dropped) << c.value;
}

// Links must use https in any case, have a host and no user info, and be at most 2048 characters;
// a space is percent-encoded, a rejected link drops the whole record, and an empty one just leaves
// no link.
TEST(ChapterRecordMapping, ExternalLinksMustBePlainHTTPS) {
    const std::string longLink = "https://x.com/" + std::string(2049 - 14, 'a');
    const std::string longestLink = "https://x.com/" + std::string(2048 - 14, 'a');
    struct Case {
        std::string link;
        bool dropped;
        std::optional<std::string> url;
    } cases[] = {
        {"https://x.com/c", false, "https://x.com/c"},
        {"HTTPS://x.com/c?p=1#f", false, "HTTPS://x.com/c?p=1#f"},
        {"https://x.com/a b", false, "https://x.com/a%20b"},
        {"http://x.com/c", true, std::nullopt},
        {"/c/1", true, std::nullopt},
        {"https://u:p@x.com/c", true, std::nullopt},
        {"https://u@x.com/c", true, std::nullopt},
        {"https:///c", true, std::nullopt},
        {"https://[x", true, std::nullopt},
        {longLink, true, std::nullopt},
        {longestLink, false, longestLink},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto chapter = mappedWith(R"("externalURL": {"path": "v"})", "\"" + c.link + "\"");
        EXPECT_EQ(!chapter.has_value(), c.dropped) << c.link.substr(0, 40);
        if (!chapter) continue;
        EXPECT_EQ(chapter->externalURL.has_value(), c.url.has_value()) << c.link.substr(0, 40);
        if (chapter->externalURL) {
            EXPECT_EQ(chapter->externalURL->text(), *c.url);
        }
        // A chapter counts as readable only when it has no external link.
        EXPECT_EQ(chapter->isReadable(), !c.url.has_value());
    }
}

// The whole text must form a number: a leading space, a sign and an exponent are accepted, but
// commas, trailing letters, NaN spellings, empty text and arrays give no number.
TEST(ChapterRecordMapping, ChapterAndVolumeNumbersReadTheWholeText) {
    struct Case {
        std::string value;
        std::optional<double> number;
    } cases[] = {
        {R"("12.5")", 12.5}, {R"("12")", 12.0},      {R"(" 12")", 12.0},     {"12", 12.0},
        {"12.5", 12.5},      {R"([" 12"])", std::nullopt}, {R"("12,5")", std::nullopt},
        {R"("nan")", std::nullopt}, {R"("NaN")", std::nullopt}, {R"("-nan")", std::nullopt},
        {R"("Ch. 12")", std::nullopt}, {R"("12a")", std::nullopt}, {R"("")", std::nullopt},
        {R"("1e2")", 100.0},  {R"("-3")", -3.0},
    };
    for (const auto& c : cases) {
        auto chapter = mappedWith(R"("chapterNumber": {"path": "v"}, "volumeNumber": {"path": "v"})", c.value);
        // An unreadable number leaves the field empty but never drops the record.
        ASSERT_TRUE(chapter) << c.value;
        EXPECT_EQ(chapter->chapterNumber, c.number) << c.value;
        EXPECT_EQ(chapter->volumeNumber, c.number) << c.value;
    }
    // The leading-space tolerance does not extend to a tab, a trailing space or an embedded NUL.
    EXPECT_EQ(chapterNumberValue("\t12"), std::nullopt);
    EXPECT_EQ(chapterNumberValue("12 "), std::nullopt);
    EXPECT_EQ(chapterNumberValue(std::string_view("12\0" "5", 4)), std::nullopt);
}

// Without a publishedAtDate rule the date text is ignored, and with one, text matching none of its
// formats also leaves publishedAt empty rather than failing.
TEST(ChapterRecordMapping, DatesNeedADateRule) {
    auto undated = mappedWith(R"("publishedAt": {"path": "v"})", R"("2024-05-06")");
    ASSERT_TRUE(undated);
    EXPECT_FALSE(undated->publishedAt);

    auto dated = mappedWith(R"("publishedAt": {"path": "v"}, "publishedAtDate": {"formats": ["yyyy-MM-dd"]})",
                            R"("2024-05-06")");
    ASSERT_TRUE(dated && dated->publishedAt);
    // The format has no time or zone, so the result is midnight UTC.
    EXPECT_EQ(formatISO8601(*dated->publishedAt), "2024-05-06T00:00:00Z");
    auto unreadable = mappedWith(R"("publishedAt": {"path": "v"}, "publishedAtDate": {"formats": ["yyyy-MM-dd"]})",
                                 R"("yesterday")");
    ASSERT_TRUE(unreadable);
    EXPECT_FALSE(unreadable->publishedAt);
}

// Id and title are trimmed and a blank scanlator reads as absent, but the mangaID argument is
// stored untrimmed, and a language path overrides the constant one.
TEST(ChapterRecordMapping, FieldsAndTheirOrder) {
    const auto mapping = chapterMappingWith(R"("title": {"path": "t"}, "scanlator": {"path": "s"},
        "language": {"path": "lang"})");
    auto chapter = mapChapter(jsonRecord(R"({"id": " 7 ", "t": " Title ", "s": " ", "lang": "fr"})"),
                              PreparedChapterMapping(mapping), {}, " m ");
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->id, "7");
    EXPECT_EQ(chapter->mangaID, " m ");
    EXPECT_EQ(chapter->title, "Title");
    EXPECT_FALSE(chapter->scanlator);
    EXPECT_EQ(chapter->language, "fr");
    EXPECT_FALSE(chapter->chapterNumber || chapter->volumeNumber || chapter->publishedAt || chapter->externalURL);

    // A record lacking the id path fails the mapping instead of being dropped.
    EXPECT_EQ(errorOf([&] { mapChapter(jsonRecord(R"({"id": "7"})"), PreparedChapterMapping(mapping), {}, "m"); }),
              parseFailed("Required field is missing"));

    // The skip test and the link come before the identifier: a dropped record
    // without an id is no failure, and a failing skip rule wins over a missing id.
    const auto ordered = chapterMappingWith(R"("skipWhenTrue": {"path": "skip", "transforms": [{"kind": "first"}]},
        "externalURL": {"path": "link"})");
    const PreparedChapterMapping prepared(ordered);
    EXPECT_FALSE(mapChapter(jsonRecord(R"({"skip": ["true"]})"), prepared, {}, "m"));
    // The http link drops the record before the missing id is noticed.
    EXPECT_FALSE(mapChapter(jsonRecord(R"({"link": "http://x.com"})"), prepared, {}, "m"));
    // The first transform refuses a plain string, and that error is raised before the missing id.
    EXPECT_EQ(errorOf([&] { mapChapter(jsonRecord(R"({"skip": "x"})"), prepared, {}, "m"); }),
              parseFailed("first requires strings"));
    // An empty link is not a drop, so checking goes on to the id and fails there.
    EXPECT_EQ(errorOf([&] { mapChapter(jsonRecord(R"({"link": ""})"), prepared, {}, "m"); }),
              parseFailed("Required field is missing"));

    // A known id stands for the id rule.
    const ChapterRecordID known{"k"};
    // A known id replaces the id rule, so the empty record maps; an empty known id fails as
    // missing even though the record has an id.
    EXPECT_EQ(mapChapter(jsonRecord("{}"), prepared, {}, "m", &known)->id, "k");
    const ChapterRecordID none{};
    EXPECT_EQ(errorOf([&] { mapChapter(jsonRecord(R"({"id": "1"})"), prepared, {}, "m", &none); }),
              parseFailed("Required field is missing"));
}
