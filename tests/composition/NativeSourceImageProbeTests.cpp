/*
 * Tests NativeSourceImageProbe, which loads a page's image through a SourceImagePipeline and
 * returns the number of bytes loaded. Each Probe pairs the ImageSource test double with a pipeline
 * over a fake network capped at 20'000 bytes. Cases at, under and one byte over the cap, a wrong
 * request kind and a network failure show that the result comes from the pipeline and its errors
 * pass through unchanged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "composition/NativeSourceImageProbe.h"
#include "contract/SourceError.h"
#include "services/ImageSourceTesting.h"

namespace karvel {
namespace {

using testing::FakeSourceNetwork;
using testing::ImageSource;
using testing::imageContext;
using testing::imagePage;

constexpr const char* imageURL = "https://example.com/i/1.jpg";

struct Probe {
    std::shared_ptr<FakeSourceNetwork> network = std::make_shared<FakeSourceNetwork>();
    std::shared_ptr<ImageSource> source = std::make_shared<ImageSource>();
    // 20'000 is the pipeline's response cap in bytes, and the cases sit on both sides of it.
    NativeSourceImageProbe probe{source, std::make_shared<SourceImagePipeline>(network, 20'000)};
};

TEST(NativeSourceImageProbe, ReportsTheLoadedByteCount) {
    const struct {
        std::size_t bytes;
        std::int64_t count;
    } cases[] = {{12'345, 12'345}, {0, 0}, {20'000, 20'000}};
    for (const auto& c : cases) {
        Probe p;
        p.network->answer(imageURL, Bytes(c.bytes, 'i'));
        EXPECT_EQ(p.probe.probe(imagePage(), imageContext()), c.count) << c.bytes;
    }
}

TEST(NativeSourceImageProbe, PassesThePipelinesErrorsOnUnchanged) {
    {
        Probe p;
        // One byte over the cap fails with responseTooLarge(20'001, 20'000).
        p.network->answer(imageURL, Bytes(20'001, 'i'));
        try {
            p.probe.probe(imagePage(), imageContext());
            ADD_FAILURE() << "no error";
        } catch (const SourceError& error) {
            EXPECT_EQ(error, SourceError::policyViolation(PolicyViolation::responseTooLarge(20'001, 20'000)));
        }
    }
    {
        Probe p;
        // A data request kind is refused before anything is sent, as the empty request list shows.
        p.source->requestKind = RequestKind::data;
        try {
            p.probe.probe(imagePage(), imageContext());
            ADD_FAILURE() << "no error";
        } catch (const SourceError& error) {
            EXPECT_EQ(error, SourceError::parseFailed("Image request must use image request kind"));
        }
        EXPECT_TRUE(p.network->requests.empty());
    }
    {
        Probe p;
        p.network->fail(imageURL, SourceError::forbidden());
        try {
            p.probe.probe(imagePage(), imageContext());
            ADD_FAILURE() << "no error";
        } catch (const SourceError& error) {
            EXPECT_EQ(error, SourceError::forbidden());
        }
    }
}

TEST(NativeSourceImageProbe, LoadsThroughThePipelineWithTheGivenPageAndContext) {
    Probe p;
    p.network->answer("https://example.com/i/7.png", "seven");
    p.source->declareImageProcessing();
    p.source->processed = Bytes("processed!");
    SourcePage page = imagePage("https://example.com/i/7.png");
    page.index = 7;
    // With image processing declared, the result is the 10 bytes of the processed output rather
    // than the 5 fetched, and processing runs once.
    EXPECT_EQ(p.probe.probe(page, PageContext{"en.example", "m", "c", 7}), 10);
    EXPECT_EQ(p.source->processCalls, 1);
}

}  // namespace
}  // namespace karvel
