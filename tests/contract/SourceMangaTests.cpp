/*
 * Covers SourceManga's JSON contract and its retainingReadingMetadata merge. Tests start from a
 * shared minimal member list and append or replace members to build each case. They check required
 * keys, strict enum values, the lenient handling of publicationType and latestChapter, and the
 * chosen date-coding strategy. They also check encoded key order and null-free output, how merging
 * picks between receiver and other, and equality rules.
 */
#include <gtest/gtest.h>

#include <string>

#include "contract/SourceManga.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Holds the members without braces, so tests can append extra members before closing the object.
const std::string minimal =
    R"("id":"m1","title":"Title","alternativeTitles":[],"authors":["A"],"artists":[],)"
    R"("status":"ongoing","tags":["action"],"contentRating":"everyone")";

SourceManga decodeManga(std::string_view text) {
    return decodeJSON(text, [](const JSONField& f) { return SourceManga::fromJSON(f); });
}

/// The minimal object with `extra` members added.
SourceManga decodeWith(const std::string& extra) {
    // An empty extra adds nothing, avoiding a dangling comma.
    return decodeManga("{" + minimal + (extra.empty() ? "" : "," + extra) + "}");
}

// Returns the caught error's description, or "decoded" when no exception was thrown. The Error
// base is caught so that any thrown message can be compared.
std::string decodingFailure(std::string_view text) {
    try {
        decodeManga(text);
    } catch (const Error& error) {
        return error.description();
    }
    return "decoded";
}

TEST(SourceMangaTests, AMinimalObjectDecodes) {
    const auto manga = decodeWith("");
    EXPECT_EQ(manga.id, "m1");
    EXPECT_EQ(manga.authors, std::vector<std::string>{"A"});
    EXPECT_EQ(manga.status, PublicationStatus::ongoing);
    EXPECT_EQ(manga.contentRating, ContentRating::everyone);
    // trackerIDs defaults to an empty map rather than being optional.
    EXPECT_TRUE(manga.trackerIDs.empty());
    EXPECT_FALSE(manga.description || manga.coverURL || manga.bannerURL || manga.heroURL ||
                 manga.titleLogoURL || manga.darkTitleLogoURL || manga.viewerHint ||
                 manga.publicationType || manga.latestChapter);
}

TEST(SourceMangaTests, DecodingFailures) {
    for (const char* key : {"alternativeTitles", "authors", "artists", "tags", "id", "status"}) {
        std::string text = "{" + minimal + "}";
        const auto at = text.find(std::string("\"") + key + "\"");
        // Replacing the opening quote with "\"x" turns, for example, "authors" into "xauthors", so
        // the required key goes missing.
        text.replace(at, 1, "\"x");  // renames the key
        EXPECT_NE(decodingFailure(text), "decoded") << key;
    }
    // Enum values are matched exactly by case ("Ongoing", "Everyone"), and "ltr" is no accepted
    // viewerHint. trackerIDs must map to strings, description must be text and coverURL must
    // parse.
    const char* failing[] = {
        R"("status":"Ongoing")",         R"("viewerHint":"ltr")",
        R"("trackerIDs":["al"])",        R"("trackerIDs":{"al":1})",
        R"("coverURL":"not a url")",     R"("description":3)",
        R"("contentRating":"Everyone")",
    };
    for (const char* extra : failing) {
        // A later duplicate key replaces the minimal one.
        EXPECT_NE(decodingFailure("{" + minimal + "," + extra + "}"), "decoded") << extra;
    }
    // The message names the missing key's path and the reason "missing key".
    EXPECT_EQ(decodingFailure(R"({"id":"m1","title":"T","alternativeTitles":[],"artists":[],)"
                              R"("status":"ongoing","tags":[],"contentRating":"teen"})"),
              "JSON decoding failed at authors: missing key");
}

// Unlike the other enums, a bad publicationType yields nullopt instead of failing the manga.
TEST(SourceMangaTests, PublicationTypeIsReadLeniently) {
    struct Case {
        std::string member;
        std::optional<PublicationType> expected;
    } cases[] = {
        {R"("publicationType":3)", std::nullopt},
        {R"("publicationType":null)", std::nullopt},
        {R"("publicationType":"")", std::nullopt},
        {R"("publicationType":"comic strip")", std::nullopt},
        {R"("publicationType":"LIGHT_NOVEL")", PublicationType::novel},
        {R"("publicationType":"web\ttoon")", std::nullopt},
        {R"("publicationType":"westernComic")", PublicationType::westernComic},
        {R"("publicationType":" Web-Comic Long_Strip ")", PublicationType::webtoon},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeWith(c.member).publicationType, c.expected) << c.member;
}

TEST(SourceMangaTests, LatestChapterAndTrackers) {
    const auto textNumber = decodeWith(R"("latestChapter":{"title":"Ch. 3","number":"3"})");
    EXPECT_EQ(textNumber.id, "m1");
    EXPECT_FALSE(textNumber.latestChapter.has_value());
    EXPECT_FALSE(decodeWith(R"("latestChapter":"3")").latestChapter.has_value());
    const auto latest = decodeWith(R"("latestChapter":{"title":"Ch. 3","number":3.5,"publishedAt":0})");
    ASSERT_TRUE(latest.latestChapter.has_value());
    EXPECT_EQ(latest.latestChapter->number, 3.5);
    EXPECT_EQ(latest.latestChapter->publishedAt, Date::fromReference(0));
    // A null trackerIDs gives the same empty map as a missing one.
    EXPECT_TRUE(decodeWith(R"("trackerIDs":null)").trackerIDs.empty());
    EXPECT_EQ(decodeWith(R"("trackerIDs":{"anilist":"12"})").trackerIDs.at("anilist"), "12");
}

TEST(SourceMangaTests, DatesFollowTheCodersStrategy) {
    const std::string text = "{" + minimal + R"(,"latestChapter":{"publishedAt":"2024-05-06T07:08:09Z"}})";
    const auto iso = decodeJSON(text, [](const JSONField& f) {
        // The DateCoding argument selects how dates are read; iso8601 accepts the text timestamp.
        return SourceManga::fromJSON(f, DateCoding::iso8601);
    });
    ASSERT_TRUE(iso.latestChapter.has_value());
    EXPECT_EQ(formatISO8601(*iso.latestChapter->publishedAt), "2024-05-06T07:08:09Z");
    // Encoding with the same strategy writes the text back. The summary's first member is
    // publishedAt, since it is the only one present.
    EXPECT_EQ(writeJSON(iso.toJSON(DateCoding::iso8601).find("latestChapter")->object()[0].second, {}),
              R"("2024-05-06T07:08:09Z")");
    // Under the default strategy a text date is malformed, which costs only the summary.
    EXPECT_FALSE(decodeManga(text).latestChapter.has_value());
}

TEST(SourceMangaTests, EncodingWritesTrackersAndNoNull) {
    const auto manga = decodeWith("");
    // An empty trackerIDs is still written as {}, and absent optionals leave no null anywhere.
    const auto printed = writePrettyJSON(manga.toJSON());
    EXPECT_NE(printed.find(R"("trackerIDs" : {})"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("null"), std::string::npos) << printed;
    // 9 = the 8 required members of minimal plus trackerIDs.
    EXPECT_EQ(manga.toJSON().object().size(), 9u);

    const auto full = decodeWith(
        R"("description":"D","coverURL":"https://a.example/c.jpg","bannerURL":"https://a.example/b.jpg",)"
        R"("heroURL":"https://a.example/h.jpg","titleLogoURL":"https://a.example/l.png",)"
        R"("darkTitleLogoURL":"https://a.example/d.png","viewerHint":"verticalContinuous",)"
        R"("publicationType":"Manhwa","trackerIDs":{"mal":"1"},"latestChapter":{"number":7})");
    // "Manhwa" is matched despite its capital M, through the lenient reading.
    EXPECT_EQ(full.publicationType, PublicationType::manhwa);
    const auto encoded = full.toJSON();
    std::vector<std::string> keys;
    for (const auto& member : encoded.object()) keys.push_back(member.first);
    // The encoder fixes this order no matter how the input was ordered: coverURL comes before
    // status, and the artwork URLs follow trackerIDs.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "title", "alternativeTitles", "authors", "artists", "description",
                        "coverURL", "status", "tags", "contentRating", "viewerHint",
                        "publicationType", "trackerIDs", "bannerURL", "titleLogoURL",
                        "darkTitleLogoURL", "heroURL", "latestChapter"}));
    EXPECT_EQ(decodeManga(writeJSON(encoded, {})), full);
}

TEST(SourceMangaTests, RetainingReadingMetadata) {
    auto receiver = decodeWith(R"("trackerIDs":{"mal":"1","anilist":"2"})");
    auto other = decodeWith(
        R"("title":"Other","coverURL":"https://a.example/c.jpg","bannerURL":"https://a.example/b.jpg",)"
        R"("heroURL":"https://a.example/h.jpg","viewerHint":"rightToLeft","publicationType":"manga",)"
        R"("trackerIDs":{"mal":"9","kitsu":"3"},"latestChapter":{"number":4})");

    auto stranger = other;
    stranger.id = "m2";
    // When the ids differ, the receiver comes back unchanged whatever the flag.
    EXPECT_EQ(receiver.retainingReadingMetadata(stranger, true), receiver);

    const auto merged = receiver.retainingReadingMetadata(other, false);
    EXPECT_EQ(merged.title, "Title");
    EXPECT_FALSE(merged.coverURL.has_value());
    EXPECT_FALSE(merged.bannerURL.has_value());
    EXPECT_FALSE(merged.heroURL.has_value());
    // viewerHint, publicationType and latestChapter are filled from other only because the
    // receiver lacks them.
    EXPECT_EQ(merged.viewerHint, ViewerHint::rightToLeft);
    EXPECT_EQ(merged.publicationType, PublicationType::manga);
    // Tracker maps are merged, and the receiver wins a conflict: mal stays "1" while kitsu is
    // added.
    EXPECT_EQ(merged.trackerIDs, (std::map<std::string, std::string>{{"mal", "1"}, {"anilist", "2"}, {"kitsu", "3"}}));
    ASSERT_TRUE(merged.latestChapter.has_value());
    EXPECT_EQ(merged.latestChapter->number, 4);

    // The flag allows bannerURL and heroURL to be taken from other.
    const auto withArtwork = receiver.retainingReadingMetadata(other, true);
    EXPECT_FALSE(withArtwork.coverURL.has_value());
    EXPECT_EQ(withArtwork.bannerURL, other.bannerURL);
    EXPECT_EQ(withArtwork.heroURL, other.heroURL);

    receiver.viewerHint = ViewerHint::leftToRight;
    receiver.latestChapter = SourceLatestChapter{"Own", 2, std::nullopt};
    receiver.bannerURL = URL::parse("https://a.example/own.jpg");
    // Once the receiver has its own viewerHint, latestChapter and bannerURL, those are kept over
    // other's.
    const auto kept = receiver.retainingReadingMetadata(other, true);
    EXPECT_EQ(kept.viewerHint, ViewerHint::leftToRight);
    EXPECT_EQ(kept.latestChapter, receiver.latestChapter);
    EXPECT_EQ(kept.bannerURL, receiver.bannerURL);
}

TEST(SourceMangaTests, Equality) {
    // Titles compare by canonical equivalence but remain case-sensitive.
    EXPECT_EQ(decodeWith(R"("title":"Caf\u00e9")"), decodeWith(R"("title":"Cafe\u0301")"));
    EXPECT_NE(decodeWith(R"("title":"cafe")"), decodeWith(R"("title":"Cafe")"));
    // Tags compare in order, and an empty latestChapter object decodes as present, so it differs
    // from a missing one.
    EXPECT_NE(decodeWith(R"("tags":["a","b"])"), decodeWith(R"("tags":["b","a"])"));
    EXPECT_NE(decodeWith(R"("latestChapter":{})"), decodeWith(""));
}

}  // namespace
}  // namespace karvel
