/*
 * Checks what MangaSource supplies to a subclass that overrides only its required members.
 * Optional operations throw unsupportedOperation, and capability queries report false or empty.
 * processImage returns its bytes unchanged. The image request is the default RequestDescriptor for
 * the page URL with kind image, and the page's context entries do not reach it. A table test also
 * covers PaidChapterSignal::hidesPaidChapters on record selector strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/MangaSource.h"
#include "contract/PaidChapterSignal.h"
#include "platform/JSONDecoding.h"

namespace karvel {
namespace {

/// A source that provides only the members without defaults.
class MinimalSource final : public MangaSource {
public:
    const SourceManifest& manifest() const override { return manifest_; }
    // Builds an empty result around the requested page number, so search needs no network or
    // state.
    SearchPage search(const std::string&, const std::vector<SourceFilter>&, std::int64_t page) override {
        return {{}, page, false};
    }
    SourceManga manga(const std::string&) override { throw SourceError::contentUnavailable(); }
    std::vector<SourceChapter> chapters(const std::string&) override { return {}; }
    std::vector<SourcePage> pages(const std::string&) override { return {}; }

private:
    SourceManifest manifest_;
};

// The page carries referer and token context entries, so the defaults tests can show these entries
// do not appear in the prepared request.
SourcePage pageWithContext() {
    SourcePage page;
    page.index = 4;
    page.imageURL = *URL::parse("https://img.a.example/1/4.jpg");
    page.context = {{"referer", "https://a.example/chapter/1"}, {"token", "abc"}};
    return page;
}

const PageContext context{"a.example", "m1", "c1", 4};

// The helper fails when the operation returns normally. It also fails when the operation throws a
// SourceError of another case. Exceptions of other types escape and fail the whole test.
template <class F>
void expectUnsupported(F&& operation, const char* name) {
    try {
        operation();
        ADD_FAILURE() << name << " did not fail";
    } catch (const SourceError& error) {
        EXPECT_EQ(error, SourceError::unsupportedOperation()) << name;
    }
}

TEST(MangaSourceTests, TheDefaults) {
    MinimalSource source;
    expectUnsupported([&] { source.home(); }, "home");
    expectUnsupported([&] { source.listings(); }, "listings");
    expectUnsupported([&] { source.latest(1); }, "latest");
    expectUnsupported([&] { source.updates(1); }, "updates");
    expectUnsupported([&] { source.collection("popular", 1); }, "collection");
    // An empty collection name and a negative page still give unsupportedOperation rather than an
    // argument error.
    expectUnsupported([&] { source.collection("", -3); }, "collection with odd arguments");
    expectUnsupported([&] { source.authenticate(); }, "authenticate");
    EXPECT_FALSE(source.offersUpdates());
    EXPECT_FALSE(source.hidesPaidChapters());
    EXPECT_TRUE(source.filters().empty());
    EXPECT_TRUE(source.collections().empty());
    EXPECT_TRUE(source.availableFilters().empty());
    EXPECT_TRUE(source.settings().empty());
    EXPECT_EQ(source.resolveURL(*URL::parse("https://a.example/manga/1")), std::nullopt);
    EXPECT_EQ(source.localImageData(pageWithContext()), std::nullopt);
    // The length 6 is passed explicitly so the embedded NUL and the byte after it are kept. The
    // empty-input call shows processImage passes empty data through as well.
    const Bytes image("\x89PNG\0\x01", 6);
    EXPECT_EQ(source.processImage(image, context), image);
    EXPECT_EQ(source.processImage(Bytes(), context), Bytes());
}

TEST(MangaSourceTests, TheStandardImageRequestIsTheDefaultRequestOfKindImage) {
    MinimalSource source;
    const auto page = pageWithContext();
    const auto request = source.prepareImageRequest(page, context);
    // Decoding only a URL gives the default descriptor, whose kind is data. The request therefore
    // differs until kind is set to image, and after that it matches field for field.
    auto expected = decodeJSON(R"({"url":"https://img.a.example/1/4.jpg"})",
                               [](const JSONField& f) { return RequestDescriptor::fromJSON(f); });
    EXPECT_NE(request, expected);
    expected.kind = RequestKind::image;
    EXPECT_EQ(request, expected);
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.queryItems.empty());
    // The static standardImageRequest builds the same descriptor from the page alone, without a
    // context.
    EXPECT_EQ(MangaSource::standardImageRequest(page), expected);
}

// Each selector string is paired with its expected result. "  PAID  " and "div.COIN-badge" show
// that letter case and surrounding spaces do not stop a match. The two isAccessible rows show that
// the value written after the key changes the outcome. An empty string reports no hiding.
TEST(PaidChapterSignalTests, FindsAMarkerAnywhereIgnoringCase) {
    struct Case {
        const char* records;
        bool hides;
    } cases[] = {
        {"$.chapters[?(@.IsLocked=false)]", true},
        {"li.chapter:not(.unpaid)", true},
        {"$.data[?(@.is_premium=true)]", true},
        {"$.data[?(@.isAccessible=false)]", false},
        {"chargeable", false},
        {"", false},
        {"$.items[?(@.isAccessible=TRUE)]", true},
        {"div.COIN-badge", true},
        {"div.chapter", false},
        {"  PAID  ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaidChapterSignal::hidesPaidChapters(c.records), c.hides) << c.records;
    }
}

}  // namespace
}  // namespace karvel
