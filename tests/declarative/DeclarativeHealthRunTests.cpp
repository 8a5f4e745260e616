/*
 * Runs SourceHealthRunner end to end over a declarative source whose network answers are canned.
 * RecordingProbe stands in for image loading: it keeps the request the source prepares for a page
 * and reports a fixed size. The test expects an operational report of five passed checks and a
 * single probe of the first page image. That probe must use the page request's final URL as
 * Referer, and network use must follow the four answered URLs in order.
 */
#include <gtest/gtest.h>

#include <string>

#include "declarative/DeclarativeSourceTesting.h"
#include "health/SourceHealthRunner.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

/// Loads nothing: asks the source for the image request and reports 10 bytes.
class RecordingProbe final : public SourceImageProbing {
public:
    explicit RecordingProbe(MangaSource& source) : source_(source) {}
    std::vector<RequestDescriptor> requests;

    // No image is loaded; the returned 10 is the byte count the runner is given for the page.
    std::int64_t probe(const SourcePage& page, const PageContext& context) override {
        requests.push_back(source_.prepareImageRequest(page, context));
        return 10;
    }

private:
    // Held by reference, so the source must outlive the probe.
    MangaSource& source_;
};

}  // namespace

TEST(DeclarativeHealthRun, ADeclarativeSourceReachesTheFirstImage) {
    auto definition = baseDefinition();
    // These two rules make the fixture read a cover from "cover" and an external link from "link",
    // so both fields appear in the run.
    setJSON(definition, "search.manga.coverURL", R"({"path": "cover"})");
    setJSON(definition, "chapters.chapter.externalURL", R"({"path": "link"})");
    SourceUnderTest source(definition);
    source.network->answer("https://example.com/search?q=dragon",
                           R"({"items": [{"id": "m1", "title": "Dragon", "cover": "/c/m1.jpg"}]})");
    source.network->answer("https://example.com/manga/m1", R"({"id": "m1", "title": "Dragon"})");
    // Chapter x carries an external link and has no pages answer; the run reaches its pages
    // through c1.
    source.network->answer("https://example.com/chapters/m1",
                           R"({"chapters": [{"id": "x", "link": "https://other.example.com/x"}, {"id": "c1"}]})");
    source.network->answer("https://example.com/pages/c1", R"({"pages": [{"url": "/img/1.jpg"}, {"url": "/img/2.jpg"}]})",
                           "https://example.com/read/c1");

    FixedClock clock(Date{1700000000});
    RecordingProbe probe(*source.source);
    auto report = SourceHealthRunner(clock).run(*source.source, "dragon", probe);
    EXPECT_EQ(report.status, SourceHealthStatus::operational);
    ASSERT_EQ(report.checks.size(), 5u);
    for (const auto& check : report.checks) EXPECT_EQ(check.outcome, SourceHealthOutcome::passed());
    EXPECT_EQ(report.sourceID, "en.example");

    ASSERT_EQ(probe.requests.size(), 1u);
    // Only the first of the two pages is probed, and its relative path is resolved against the
    // source's host.
    EXPECT_EQ(probe.requests[0].url.text(), "https://example.com/img/1.jpg");
    EXPECT_EQ(probe.requests[0].headers.at("Referer"), "https://example.com/read/c1");
    EXPECT_EQ(source.network->keys(),
              (std::vector<std::string>{"https://example.com/search?q=dragon", "https://example.com/manga/m1",
                                        "https://example.com/chapters/m1", "https://example.com/pages/c1"}));
}
