/*
 * Exercises JSON decoding and encoding of the chapter, page, page-context and search-page records.
 * The tests cover which keys are required, how absent optional values behave and whether encoding
 * and decoding again gives an equal value. Every test goes through two shared helpers: decode
 * builds a value from JSON text, and decodes reports whether it decoded. Encoded output is
 * compared as exact text from writeJSON, so member order and omission of absent fields are part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "contract/PageContext.h"
#include "contract/SearchPage.h"
#include "contract/SourceChapter.h"
#include "contract/SourcePage.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Sends the text through decodeJSON to T's static fromJSON. This works for any record exposing
// fromJSON(const JSONField&), and any failure surfaces as the thrown exception.
template <class T>
T decode(std::string_view text) {
    return decodeJSON(text, [](const JSONField& f) { return T::fromJSON(f); });
}

// Turns only a JSONDecodingError into false; any other exception still escapes and fails the test.
template <class T>
bool decodes(std::string_view text) {
    try {
        decode<T>(text);
        return true;
    } catch (const JSONDecodingError&) {
        return false;
    }
}

TEST(SourceChapterTests, OptionalFieldsAndReadability) {
    // Only id, mangaID and language are present, so every other field must decode as absent.
    const auto chapter = decode<SourceChapter>(R"({"id":"c1","mangaID":"m1","language":"en"})");
    EXPECT_FALSE(chapter.title || chapter.chapterNumber || chapter.volumeNumber ||
                 chapter.publishedAt || chapter.scanlator || chapter.externalURL);
    EXPECT_TRUE(chapter.isReadable());
    const auto external = decode<SourceChapter>(
        R"({"id":"c1","mangaID":"m1","language":"en","title":null,"externalURL":"https://b.example/read/1"})");
    EXPECT_FALSE(external.isReadable());
    // An explicit null title decodes the same as a missing one.
    EXPECT_FALSE(external.title.has_value());
}

TEST(SourceChapterTests, DecodingFailures) {
    // Each text breaks one rule. The cases are a missing or null language, a chapterNumber given
    // as a string, a volumeNumber given as a boolean, an externalURL that does not parse and a
    // missing mangaID.
    const char* failing[] = {
        R"({"id":"c1","mangaID":"m1"})",
        R"({"id":"c1","mangaID":"m1","language":null})",
        R"({"id":"c1","mangaID":"m1","language":"en","chapterNumber":"3"})",
        R"({"id":"c1","mangaID":"m1","language":"en","volumeNumber":true})",
        R"({"id":"c1","mangaID":"m1","language":"en","externalURL":"not a url"})",
        R"({"id":"c1","language":"en"})",
    };
    for (const char* text : failing) EXPECT_FALSE(decodes<SourceChapter>(text)) << text;
}

TEST(SourceChapterTests, EncodingLeavesOutAbsentFieldsAndRoundTrips) {
    const auto bare = decode<SourceChapter>(R"({"id":"c1","mangaID":"m1","language":"en"})");
    // Absent optional fields are left out entirely rather than written as null.
    EXPECT_EQ(writeJSON(bare.toJSON(), {}), R"({"id":"c1","mangaID":"m1","language":"en"})");
    const auto full = decode<SourceChapter>(
        R"({"id":"c1","mangaID":"m1","title":"One","chapterNumber":1.5,"volumeNumber":2,"language":"en",)"
        R"("publishedAt":100.25,"scanlator":"G","externalURL":"https://b.example/1"})");
    // A numeric publishedAt passes through Date::fromReference, so the fraction in 100.25 is kept.
    EXPECT_EQ(full.publishedAt, Date::fromReference(100.25));
    // unescapedSlashes keeps the "/" in URLs literal so the text can be compared directly. The
    // default writer is enough on the next line because only equality after decoding is checked
    // there.
    EXPECT_EQ(writeJSON(full.toJSON(), {.unescapedSlashes = true}),
              R"({"id":"c1","mangaID":"m1","title":"One","chapterNumber":1.5,"volumeNumber":2,"language":"en",)"
              R"("publishedAt":100.25,"scanlator":"G","externalURL":"https://b.example/1"})");
    EXPECT_EQ(decode<SourceChapter>(writeJSON(full.toJSON(), {})), full);
}

TEST(SourcePageTests, ContextIsRequired) {
    // context must be present and an object; a missing key and null both fail.
    EXPECT_FALSE(decodes<SourcePage>(R"({"index":0,"imageURL":"https://a.example/1.jpg"})"));
    EXPECT_FALSE(decodes<SourcePage>(R"({"index":0,"imageURL":"https://a.example/1.jpg","context":null})"));
    // index must be an integer (0.5 fails), but a negative index such as -1 is accepted.
    EXPECT_FALSE(decodes<SourcePage>(R"({"index":0.5,"imageURL":"https://a.example/1.jpg","context":{}})"));
    const auto page = decode<SourcePage>(
        R"({"index":-1,"imageURL":"https://a.example/1.jpg","context":{"referer":"https://a.example/"}})");
    EXPECT_EQ(page.index, -1);
    EXPECT_EQ(page.context.at("referer"), "https://a.example/");
    EXPECT_EQ(decode<SourcePage>(writeJSON(page.toJSON(), {})), page);
}

TEST(PageContextTests, RequiresEveryKeyAndRoundTrips) {
    const auto context =
        decode<PageContext>(R"({"sourceID":"s","mangaID":"m","chapterID":"c","pageIndex":3})");
    EXPECT_EQ(context, (PageContext{"s", "m", "c", 3}));
    EXPECT_EQ(writeJSON(context.toJSON(), {}), R"({"sourceID":"s","mangaID":"m","chapterID":"c","pageIndex":3})");
    EXPECT_FALSE(decodes<PageContext>(R"({"sourceID":"s","mangaID":"m","chapterID":"c"})"));
}

TEST(SearchPageTests, OneBadItemFailsThePage) {
    const std::string good =
        R"({"id":"m1","title":"T","alternativeTitles":[],"authors":[],"artists":[],"status":"ongoing","tags":[],"contentRating":"teen"})";
    // bad differs from good only in "Ongoing" starting with a capital, which shows the status
    // value is case-sensitive.
    const std::string bad =
        R"({"id":"m2","title":"T","alternativeTitles":[],"authors":[],"artists":[],"status":"Ongoing","tags":[],"contentRating":"teen"})";
    const auto page = decode<SearchPage>(R"({"items":[)" + good + R"(],"page":2,"hasNextPage":true})");
    EXPECT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.page, 2);
    EXPECT_TRUE(page.hasNextPage);
    EXPECT_EQ(decode<SearchPage>(writeJSON(page.toJSON(), {})), page);
    // One invalid item fails the whole page rather than being skipped.
    EXPECT_FALSE(decodes<SearchPage>(R"({"items":[)" + good + "," + bad + R"(],"page":2,"hasNextPage":true})"));
    // hasNextPage is required even when items is empty.
    EXPECT_FALSE(decodes<SearchPage>(R"({"items":[],"page":1})"));
}

}  // namespace
}  // namespace karvel
