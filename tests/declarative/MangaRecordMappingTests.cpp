/*
 * Tests mapManga, which builds a SourceManga from one structured record using a MangaMapping, a
 * URL for resolving links and the operation values. Records are JSON texts parsed whole as a
 * single record, and mappings are the id and title rules with extra members spliced in. The cases
 * cover trimming and defaults, required fields and a preserved identifier, cover URL resolution,
 * exact vocabulary matching, every optional field, and a PreparedMangaMapping reused for chapter
 * dates.
 */
#include <gtest/gtest.h>

#include <string>

#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"
#include "declarative/MangaRecordMapping.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

// Relative covers resolve against this URL, and its last segment "x" is replaced, as the "c/1.jpg"
// case shows.
const URL base = *URL::parse("https://cdn.example.com/x");

MangaMapping mappingWith(std::string_view members) {
    std::string json = R"({"id": {"path": "id"}, "title": {"path": "title"}})";
    // Cuts the closing brace and appends the members, so members must be comma-separated object
    // members without braces.
    if (!members.empty()) json = json.substr(0, json.size() - 1) + ", " + std::string(members) + "}";
    return decodeFrom<MangaMapping>(json);
}

SourceManga mapped(std::string_view record, std::string_view members = "") {
    return mapManga(jsonRecord(record), mappingWith(members), base, {});
}

}  // namespace

TEST(MangaRecordMapping, IDAndTitleAloneGiveEveryDefault) {
    // Whitespace around id and title is trimmed, so " 7 " becomes "7" and "\tT\n" becomes "T",
    // while every other field keeps its default.
    auto manga = mapped(R"({"id": " 7 ", "title": "\tT\n"})");
    SourceManga expected;
    expected.id = "7";
    expected.title = "T";
    EXPECT_EQ(manga, expected);
    EXPECT_TRUE(manga.alternativeTitles.empty() && manga.authors.empty() && manga.artists.empty() &&
                manga.tags.empty());
    EXPECT_EQ(manga.status, PublicationStatus::unknown);
    EXPECT_EQ(manga.contentRating, ContentRating::unknown);
    EXPECT_FALSE(manga.description || manga.coverURL || manga.bannerURL || manga.heroURL || manga.titleLogoURL ||
                 manga.darkTitleLogoURL || manga.viewerHint || manga.publicationType || manga.latestChapter);
    EXPECT_TRUE(manga.trackerIDs.empty());
}

TEST(MangaRecordMapping, RequiredFields) {
    struct Case {
        std::string record;
        std::string expected;
    } cases[] = {
        {R"({"id": "1", "title": "  \n "})", parseFailed("Required field is missing")},
        {R"({"id": "1"})", parseFailed("Required field is missing")},
        {R"({"id": "", "title": "T"})", parseFailed("Required field is missing")},
        {R"({"title": "T"})", parseFailed("Required field is missing")},
        {R"({"id": 12, "title": 1.5})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { mapped(c.record); }), c.expected) << c.record;
    EXPECT_EQ(mapped(R"({"id": 12, "title": 1.5})").id, "12");

    // A preserved identifier stands for the id rule, which is then never read.
    auto mapping = mappingWith("");
    mapping.id = decodeFrom<ExtractionRule>(R"({"path": "title", "transforms": [{"kind": "join", "argument": ""}]})");
    // The preserved identifier is used exactly as given, untrimmed as " x ".
    EXPECT_EQ(mapManga(jsonRecord(R"({"title": "T"})"), mapping, base, {}, std::string(" x ")).id, " x ");
    // Without it the id rule runs, and its join transform fails on the string title.
    EXPECT_EQ(errorOf([&] { mapManga(jsonRecord(R"({"title": "T"})"), mapping, base, {}); }),
              parseFailed("join requires strings and a separator"));
}

TEST(MangaRecordMapping, CoverIsResolvedAgainstTheFinalURL) {
    struct Case {
        std::string cover;
        std::optional<std::string> expected;
    } cases[] = {
        {"/c/1.jpg", "https://cdn.example.com/c/1.jpg"},
        {"c/1.jpg", "https://cdn.example.com/c/1.jpg"},
        {"//img.example.com/a.png", "https://img.example.com/a.png"},
        {"https://other.example.org/a b.png", "https://other.example.org/a%20b.png"},
        {"http://plain.example.com/a.png", "http://plain.example.com/a.png"},
        {"/c/é.jpg", "https://cdn.example.com/c/%C3%A9.jpg"},
        {"https://[x", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        auto manga = mapped(R"({"id": "1", "title": "T", "cover": ")" + c.cover + "\"}", R"("coverURL": {"path": "cover"})");
        if (c.expected) {
            ASSERT_TRUE(manga.coverURL) << c.cover;
            EXPECT_EQ(manga.coverURL->text(), *c.expected);
        } else {
            EXPECT_FALSE(manga.coverURL) << c.cover;
        }
    }
}

// The record {} has neither id nor title, yet the error reported is the cover rule's nine
// transforms, so that rule is checked first.
TEST(MangaRecordMapping, ACoverRuleFailsBeforeTheIdentifierAndTitle) {
    std::string transforms;
    for (int i = 0; i < 9; ++i) transforms += std::string(i ? "," : "") + R"({"kind": "trim"})";
    EXPECT_EQ(errorOf([&] { mapped("{}", R"("coverURL": {"path": "cover", "transforms": [)" + transforms + "]}"); }),
              parseFailed("Too many extraction transforms"));
}

TEST(MangaRecordMapping, VocabulariesMatchExactly) {
    struct Case {
        std::string status, rating, hint;
        PublicationStatus expectedStatus;
        ContentRating expectedRating;
        std::optional<ViewerHint> expectedHint;
    } cases[] = {
        {"ongoing", "teen", "rightToLeft", PublicationStatus::ongoing, ContentRating::teen, ViewerHint::rightToLeft},
        {"Ongoing", "Teen", "vertical", PublicationStatus::unknown, ContentRating::unknown, std::nullopt},
        {"canceled", "adult", "verticalContinuous", PublicationStatus::unknown, ContentRating::adult,
         ViewerHint::verticalContinuous},
        {"cancelled", "", "", PublicationStatus::cancelled, ContentRating::unknown, std::nullopt},
        {" hiatus ", "mature", "leftToRight", PublicationStatus::hiatus, ContentRating::mature, ViewerHint::leftToRight},
    };
    for (const auto& c : cases) {
        auto manga = mapped(R"({"id": "1", "title": "T", "s": ")" + c.status + R"(", "r": ")" + c.rating +
                                R"(", "v": ")" + c.hint + "\"}",
                            R"("status": {"path": "s"}, "contentRating": {"path": "r"}, "viewerHint": {"path": "v"})");
        EXPECT_EQ(manga.status, c.expectedStatus) << c.status;
        EXPECT_EQ(manga.contentRating, c.expectedRating) << c.rating;
        EXPECT_EQ(manga.viewerHint, c.expectedHint) << c.hint;
    }
}

TEST(MangaRecordMapping, EveryFieldOfAFullMapping) {
    auto manga = mapped(R"({"id": "1", "title": "T", "alt": [" A ", ""], "by": ["W"], "art": "P",
        "desc": " About ", "tags": ["x", "y"], "type": "Web-toon", "al": " 21 ", "mal": "21a",
        "ch": "Chapter 12.5", "chTitle": "  "})",
                        R"("alternativeTitles": {"path": "alt"}, "authors": {"path": "by"}, "artists": {"path": "art"},
        "description": {"path": "desc"}, "tags": {"path": "tags"}, "publicationType": {"path": "type"},
        "aniListID": {"path": "al"}, "myAnimeListID": {"path": "mal"},
        "latestChapterNumber": {"path": "ch"}, "latestChapterTitle": {"path": "chTitle"})");
    // Empty entries are dropped and the rest trimmed, and a single string such as "P" becomes a
    // one-element list.
    EXPECT_EQ(manga.alternativeTitles, std::vector<std::string>{"A"});
    EXPECT_EQ(manga.authors, std::vector<std::string>{"W"});
    EXPECT_EQ(manga.artists, std::vector<std::string>{"P"});
    EXPECT_EQ(manga.description, "About");
    EXPECT_EQ(manga.tags, (std::vector<std::string>{"x", "y"}));
    // "Web-toon" maps to webtoon.
    EXPECT_EQ(manga.publicationType, PublicationType::webtoon);
    // The AniList value " 21 " is kept as "21", while the MyAnimeList value "21a" yields no entry.
    EXPECT_EQ(manga.trackerIDs, (std::map<std::string, std::string>{{"anilist", "21"}}));
    ASSERT_TRUE(manga.latestChapter);
    // "Chapter 12.5" gives the number 12.5, and a whitespace-only chapter title gives no title.
    EXPECT_EQ(manga.latestChapter->number, 12.5);
    EXPECT_FALSE(manga.latestChapter->title);

    // The mapping's rules read the operation values too.
    auto withValue = mapManga(jsonRecord(R"({"id": "1", "title": "T"})"),
                              mappingWith(R"("description": {"valueName": "lang"})"), base, {{"lang", "en"}});
    EXPECT_EQ(withValue.description, "en");
}

TEST(MangaRecordMapping, LatestChapterDatesUseThePreparedRule) {
    auto mapping = mappingWith(R"("latestChapterDate": {"path": "d"},
        "latestChapterDateFormat": {"formats": ["yyyy-MM-dd", "iso8601"]})");
    // The prepared mapping is built once and reused for both records.
    PreparedMangaMapping prepared(mapping);
    auto dated = mapManga(jsonRecord(R"({"id": "1", "title": "T", "d": "2024-05-06"})"), prepared, base, {});
    ASSERT_TRUE(dated.latestChapter && dated.latestChapter->publishedAt);
    // The "yyyy-MM-dd" format reads the date as midnight UTC.
    EXPECT_EQ(formatISO8601(*dated.latestChapter->publishedAt), "2024-05-06T00:00:00Z");
    // "May 6" matches neither format, and no latest chapter is produced at all since this record
    // has no chapter number or title either.
    auto undated = mapManga(jsonRecord(R"({"id": "1", "title": "T", "d": "May 6"})"), prepared, base, {});
    EXPECT_FALSE(undated.latestChapter);
}
