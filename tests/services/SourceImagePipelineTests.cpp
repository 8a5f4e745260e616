/*
 * Checks `SourceImagePipeline::load`, which takes a page's image from the source's local bytes or
 * else from the network, optionally processes it, and holds each stage to one size limit. Each
 * parameterised `PipelineCase` scripts the fake network's answer and the `ImageSource`'s local
 * bytes, capability, processed result and request kind. It then compares the returned bytes or
 * error text, whether the load failed, the number of requests sent and the calls of
 * `processImage`. Further tests check the default request and that each stage's error passes
 * through unchanged. The last test wires a real `NativeNetworkService` through `PolicyGate` to
 * show that a refused request kind spends no image allowance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "contract/SourceError.h"
#include "networking/NativeNetworkService.h"
#include "networking/PolicyGate.h"
#include "networking/SourceRateLimiter.h"
#include "services/ImageSourceTesting.h"
#include "services/SourceImagePipeline.h"
#include "support/FakeHTTPTransport.h"

namespace karvel {
namespace {

using testing::FakeSourceNetwork;
using testing::ImageSource;
using testing::imageContext;
using testing::imagePage;

// Must equal `imagePage`'s default URL, so answers registered here meet the page's request.
constexpr const char* imageURL = "https://example.com/i/1.jpg";
// One 10-byte limit applies to local bytes, the body and the processed result alike.
constexpr std::int64_t limit = 10;

// The error text for a result of `actual` bytes against the 10-byte limit.
std::string tooLarge(std::int64_t actual) {
    return SourceError::policyViolation(PolicyViolation::responseTooLarge(actual, limit)).description();
}

struct PipelineCase {
    const char* name;
    std::optional<Bytes> local{};
    std::optional<Bytes> body{};  // the network's answer; absent: the request is not answered
    bool imageProcessing = false;
    std::optional<Bytes> processed{};
    std::optional<RequestKind> kind{};
    /// The bytes returned, or the description of the error.
    std::string expected{};
    // Set when `load` throws; `expected` then holds the error's description.
    bool fails = false;
    std::size_t requests = 0;
    int processCalls = 0;
};

class SourceImagePipelineTest : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(SourceImagePipelineTest, LoadsWithinTheLimitAtEveryStage) {
    const PipelineCase& c = GetParam();
    auto network = std::make_shared<FakeSourceNetwork>();
    if (c.body) network->answer(imageURL, *c.body);
    ImageSource source;
    source.local = c.local;
    source.processed = c.processed;
    source.requestKind = c.kind;
    if (c.imageProcessing) source.declareImageProcessing();
    // The pipeline shares the fake network, so its `requests` can be counted afterwards.
    const SourceImagePipeline pipeline(network, limit);

    std::string outcome;
    bool failed = false;
    try {
        outcome = pipeline.load(imagePage(), imageContext(), source);
    } catch (const Error& error) {
        outcome = error.description();
        failed = true;
    }
    EXPECT_EQ(outcome, c.expected);
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(network->requests.size(), c.requests);
    EXPECT_EQ(source.processCalls, c.processCalls);
}

// Worked cases: 10 local bytes pass and 11 fail with `tooLarge(11)`. An 11-byte body fails with no
// processing call, so the body is checked before processing runs. A 10-byte body processed into 11
// bytes fails without falling back to the body. A data-kind request fails with no request sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceImagePipelineTest,
    ::testing::Values(
        // Local bytes: returned as they are up to the limit, never processed, never requested.
        PipelineCase{.name = "localAtLimit", .local = Bytes(10, 'x'), .expected = Bytes(10, 'x')},
        PipelineCase{.name = "localEmptyCountsAsPresent", .local = Bytes(), .expected = ""},
        PipelineCase{.name = "localAboveLimit", .local = Bytes(11, 'x'), .expected = tooLarge(11), .fails = true},
        PipelineCase{.name = "localNeverProcessed", .local = Bytes("abc"), .imageProcessing = true,
                     .processed = Bytes("processed"), .expected = "abc"},
        // The request must be an image request; nothing is sent otherwise.
        PipelineCase{.name = "dataKindRefused", .body = Bytes("img"), .kind = RequestKind::data,
                     .expected = SourceError::parseFailed("Image request must use image request kind").description(),
                     .fails = true},
        // The body: unchanged without image processing, whatever processing would give.
        PipelineCase{.name = "bodyUnchanged", .body = Bytes("img"), .processed = Bytes("processed"),
                     .expected = "img", .requests = 1},
        PipelineCase{.name = "bodyAtLimit", .body = Bytes(10, 'b'), .expected = Bytes(10, 'b'), .requests = 1},
        PipelineCase{.name = "bodyAboveLimitBeforeProcessing", .body = Bytes(11, 'b'), .imageProcessing = true,
                     .expected = tooLarge(11), .fails = true, .requests = 1},
        // Processing: its result is held to the same limit, with no fallback to the body.
        PipelineCase{.name = "processed", .body = Bytes("img"), .imageProcessing = true,
                     .processed = Bytes(10, 'p'), .expected = Bytes(10, 'p'), .requests = 1, .processCalls = 1},
        PipelineCase{.name = "processedAboveLimit", .body = Bytes(10, 'b'), .imageProcessing = true,
                     .processed = Bytes(11, 'p'), .expected = tooLarge(11), .fails = true, .requests = 1,
                     .processCalls = 1}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(SourceImagePipeline, DefaultSourceSendsAGetOfTheImageURL) {
    auto network = std::make_shared<FakeSourceNetwork>();
    network->answer(imageURL, "img");
    ImageSource source;
    EXPECT_EQ(SourceImagePipeline(network, limit).load(imagePage(), imageContext(), source), "img");
    ASSERT_EQ(network->requests.size(), 1u);
    // Without overrides the request equals the standard image request built from the page.
    EXPECT_EQ(network->requests[0], MangaSource::standardImageRequest(imagePage()));
}

TEST(SourceImagePipeline, PassesEveryStepsErrorOnUnchanged) {
    // One error value is used for every step, so equality shows that each arrives unchanged.
    const SourceError failure = SourceError::unknown("boom");
    struct Step {
        const char* name;
        void (*arrange)(ImageSource&, FakeSourceNetwork&, const SourceError&);
    };
    const Step steps[] = {
        {"local", [](ImageSource& s, FakeSourceNetwork&, const SourceError& e) { s.localFailure = e; }},
        {"request", [](ImageSource& s, FakeSourceNetwork&, const SourceError& e) { s.requestFailure = e; }},
        {"network", [](ImageSource&, FakeSourceNetwork& n, const SourceError& e) { n.fail(imageURL, e); }},
        {"processing",
         [](ImageSource& s, FakeSourceNetwork& n, const SourceError& e) {
             // The network must answer and the capability must be declared, or the load never
             // reaches `processImage`.
             n.answer(imageURL, "img");
             s.declareImageProcessing();
             s.processingFailure = e;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        auto network = std::make_shared<FakeSourceNetwork>();
        ImageSource source;
        step.arrange(source, *network, failure);
        try {
            SourceImagePipeline(network, limit).load(imagePage(), imageContext(), source);
            // Reached only if `load` returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const SourceError& error) {
            EXPECT_EQ(error, failure);
        }
    }
}

// A refused request of the wrong kind never reaches the gate, so it spends none of
// the source's image allowance.
TEST(SourceImagePipeline, RefusedRequestKindSpendsNoImageAllowance) {
    // Only the named image allowance matters here: one image request per window, so a second image
    // load must be refused.
    const NetworkPolicy policy(1'048'576, 1'000, 8'192, 64, 256, 4'096, 1.0, 60.0, 60, /*imageRequestsPerWindow=*/1,
                               60.0, {"accept"});
    // A fixed clock keeps both loads in the same window.
    FixedClock clock(Date{1'700'000'000});
    auto transport = std::make_shared<testing::FakeHTTPTransport>();
    transport->respond(imageURL, "img");
    auto network = std::make_shared<NativeNetworkService>(
        PolicyGate(policy, std::make_shared<SourceRateLimiter>(), "Tessarine/1", clock), transport);
    const SourceImagePipeline pipeline(network, limit);

    ImageSource wrongKind;
    wrongKind.requestKind = RequestKind::data;
    // Refused before the gate, so the single allowance is still unspent for the next load.
    EXPECT_THROW(pipeline.load(imagePage(), imageContext(), wrongKind), SourceError);

    ImageSource source;
    EXPECT_EQ(pipeline.load(imagePage(), imageContext(), source), "img");
    // The one allowance is now spent.
    try {
        pipeline.load(imagePage(), imageContext(), source);
        ADD_FAILURE() << "second image request admitted";
    } catch (const SourceError& error) {
        EXPECT_EQ(error, SourceError::policyViolation(PolicyViolation::tooManyRequests()));
    }
    // The transport saw one GET: the wrong-kind load was never sent, and the third load stopped at
    // the gate.
    EXPECT_EQ(transport->requestLines(), std::vector<std::string>{std::string("GET ") + imageURL});
}

}  // namespace
}  // namespace karvel
