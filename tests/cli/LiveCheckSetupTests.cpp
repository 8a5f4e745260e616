/*
 * Tests the trimming and length rule for health-check queries, and the way prepareDefinitionRun
 * builds a LiveSourceStack from a manifest, a definition and an optional query. prepare wires a
 * CommandContext with a fixed clock, a counting random source, the real file system and a
 * transport factory that always hands back the given fake transport, so every request the stack
 * makes can be inspected. Further tests pin the network policy values, the fresh rate limiter per
 * run, the image pipeline and probe that only health runs get, and the order in which input errors
 * are reported before any request is sent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/CommandHarness.h"
#include "cli/CLIError.h"
#include "cli/LiveCheckSetup.h"
#include "cli/LiveSourceStack.h"
#include "contract/SourceError.h"
#include "health/SourceHealthRunner.h"
#include "networking/SourceRateLimiter.h"
#include "platform/Date.h"
#include "support/FakeHTTPTransport.h"
#include "support/ProviderTestSite.h"
#include "support/TestSupport.h"

namespace karvel::cli {
namespace {

namespace site = testing::providertest;
using testing::FakeHTTPTransport;
using testing::TemporaryDirectory;

// A frozen clock makes every rate-limiter call below fall at the same instant, inside one window.
FixedClock clock{Date{1'714'564'800}};

std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// Returns the CLIError description, or "<accepted>" when healthQuery returns normally. Any other
// exception type propagates and fails the test.
std::string refusalOf(const std::string& operand) {
    try {
        healthQuery(operand);
    } catch (const CLIError& error) {
        return error.description();
    }
    return "<accepted>";
}

// The limit counts bytes after trimming. 256 ASCII bytes pass. 85 three-byte units plus "a" make
// 256 bytes and pass, while 86 units make 258 bytes and are refused.
TEST(HealthQuery, TrimsWhiteSpaceAndLineBreaks) {
    const struct {
        std::string operand;
        std::string query;
    } accepted[] = {
        {"\xC2\xA0" "abc\xE2\x80\xA8", "abc"},
        {"  " + repeated("a", 256) + "  ", repeated("a", 256)},
        {repeated("\xE2\x82\xAC", 85) + "a", repeated("\xE2\x82\xAC", 85) + "a"},
        // A zero-width space is no white space: it stays, and counts.
        {"\xE2\x80\x8B", "\xE2\x80\x8B"},
        {"\t\n\x0B\x0C\r\xC2\x85 x y \xE2\x80\xA9\xE3\x80\x80", "x y"},
        {"Clockwork", "Clockwork"},
    };
    for (const auto& c : accepted) EXPECT_EQ(healthQuery(c.operand), c.query) << c.operand;

    // Empty and blank-only operands share the out-of-range message, since trimming leaves 0 bytes.
    const std::string refused[] = {"", "   ", "\n\t", repeated("a", 257), repeated("\xE2\x82\xAC", 86)};
    for (const auto& operand : refused)
        EXPECT_EQ(refusalOf(operand), "health-check query must contain 1 to 256 UTF-8 bytes") << operand;
}

// The transport defaults to a fresh fake. The factory ignores the session configuration and
// returns the same transport for every request kind.
DefinitionRun prepare(const std::vector<std::string>& arguments, DefinitionRunKind kind,
                      std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>()) {
    StringStream out, err;
    Output output(out, err);
    testing::CountingRandom random;
    CommandContext context{output, clock, random, systemFileSystem(),
                           [transport](const URLSessionConfiguration&) -> std::shared_ptr<HTTPTransport> {
                               return transport;
                           }};
    return prepareDefinitionRun(arguments, kind, context);
}

TEST(LiveSourceStack, HoldsTheLivePolicyAndANewRateLimiter) {
    const auto first = prepare({"definition-live-health", site::manifestPath(), site::definitionPath(), "q"},
                               DefinitionRunKind::healthRun);
    // Every value here is compared exactly, so any change to the live policy must be made here as
    // well.
    const NetworkPolicy& policy = first.stack.gate.policy();
    EXPECT_EQ(policy.maximumRequestBodyBytes(), 1'048'576);
    EXPECT_EQ(policy.maximumResponseBytes(), 20'971'520);
    EXPECT_EQ(policy.maximumURLBytes(), 8'192);
    EXPECT_EQ(policy.maximumQueryItemCount(), 64);
    EXPECT_EQ(policy.maximumQueryItemNameBytes(), 256);
    EXPECT_EQ(policy.maximumQueryItemValueBytes(), 4'096);
    EXPECT_EQ(policy.minimumTimeout(), 1.0);
    EXPECT_EQ(policy.maximumTimeout(), 60.0);
    EXPECT_EQ(policy.requestsPerWindow(), 60);
    EXPECT_EQ(policy.imageRequestsPerWindow(), 360);
    EXPECT_EQ(policy.rateLimitWindow(), 60.0);
    EXPECT_EQ(policy.allowedHeaderNames(),
              (std::set<std::string>{"accept", "accept-language", "content-type", "referer", "if-none-match",
                                     "if-modified-since", "x-requested-with", "origin"}));
    EXPECT_EQ(first.stack.gate.userAgent(), "Tessarine/1");

    // Each run gets its own, empty limiter: a whole window's allowance is still there.
    const auto second = prepare({"definition-audit", site::manifestPath(), site::definitionPath()},
                                DefinitionRunKind::sourceOnly);
    // Two runs must not share a limiter. The first run's limiter takes exactly 60 data requests
    // for one host in the 60-second window, and the 61st throws SourceError.
    ASSERT_NE(first.stack.gate.rateLimiter(), nullptr);
    EXPECT_NE(first.stack.gate.rateLimiter(), second.stack.gate.rateLimiter());
    for (int i = 0; i < 60; ++i)
        first.stack.gate.rateLimiter()->consume("en.example", RequestKind::data, 60, 60.0, clock.now());
    EXPECT_THROW(first.stack.gate.rateLimiter()->consume("en.example", RequestKind::data, 60, 60.0, clock.now()),
                 SourceError);
}

TEST(LiveSourceStack, HealthRunsGetAnImagePipelineAndProbeOverTheSameSource) {
    const auto health = prepare({"definition-live-health", site::manifestPath(), site::definitionPath(), " q "},
                                DefinitionRunKind::healthRun);
    // The health query is trimmed from " q " to "q".
    EXPECT_EQ(health.healthQuery, "q");
    const LiveSourceStack& stack = health.stack;
    ASSERT_NE(stack.source, nullptr);
    EXPECT_EQ(stack.source->manifest().id, "en.example");
    EXPECT_EQ(stack.source->parser().limits(), (DocumentParserLimits{8'388'608, 64, 100'000}));
    EXPECT_NE(dynamic_cast<EmptyDeclarativeContextProvider*>(&stack.source->contextProvider()), nullptr);
    // The source uses the stack's own network object, the same one the image pipeline holds.
    EXPECT_EQ(&stack.source->network(), stack.network.get());
    ASSERT_NE(stack.imagePipeline, nullptr);
    EXPECT_EQ(stack.imagePipeline->maximumProcessedBytes(), 32'000'000);
    EXPECT_EQ(stack.imagePipeline->network(), stack.network);
    ASSERT_NE(stack.imageProbe, nullptr);
    EXPECT_EQ(stack.imageProbe->source(), stack.source);
    EXPECT_EQ(stack.imageProbe->pipeline(), stack.imagePipeline);

    const auto other = prepare({"definition-trace", site::manifestPath(), site::definitionPath(), "   "},
                               DefinitionRunKind::sourceOnly);
    // A source-only run has no image pipeline or probe. Its blank operand is not validated and
    // leaves the query empty.
    EXPECT_EQ(other.stack.imagePipeline, nullptr);
    EXPECT_EQ(other.stack.imageProbe, nullptr);
    EXPECT_EQ(other.healthQuery, "");
}

// Data and image requests go out through the one transport, as the live user agent.
TEST(LiveSourceStack, SendsDataAndImageRequestsThroughTheGivenTransport) {
    auto transport = std::make_shared<FakeHTTPTransport>();
    // Scripts the fake's responses for a healthy run with the query "a b".
    site::scriptHealthyRun(*transport, "a b");
    const auto run = prepare({"definition-live-health", site::manifestPath(), site::definitionPath(), "a b"},
                             DefinitionRunKind::healthRun, transport);
    // The health runner needs both the source and the image probe, which only a health run
    // provides.
    const auto report = SourceHealthRunner(clock).run(*run.stack.source, run.healthQuery, *run.stack.imageProbe);
    EXPECT_EQ(report.status, SourceHealthStatus::operational);
    // The five requests appear in order: search, manga, chapter list, pages, then one image, all
    // through the one fake transport.
    EXPECT_EQ(transport->requestLines(),
              (std::vector<std::string>{"GET " + site::searchURL("a b"), "GET " + site::url("/manga/m1"),
                                        "GET " + site::url("/manga/m1/chapters"),
                                        "GET " + site::url("/chapters/c1/pages"), std::string("GET ") + site::imageURL}));
    for (const auto& call : transport->calls()) EXPECT_EQ(call.request.value("User-Agent"), "Tessarine/1");
    // The final request is the image fetch, and it carries the same 20'971'520-byte response cap
    // as the policy.
    EXPECT_EQ(transport->calls().back().maximumResponseBytes, 20'971'520);
}

// Catches the general Error type, because the cases mix CLI, file and schema failures. Returns
// "<no error>" if preparation succeeds.
std::string failureOf(const std::vector<std::string>& arguments, DefinitionRunKind kind,
                      const std::shared_ptr<FakeHTTPTransport>& transport) {
    try {
        prepare(arguments, kind, transport);
    } catch (const Error& error) {
        return error.description();
    }
    return "<no error>";
}

// The checks run in a fixed order and all come before the first request.
TEST(LiveCheckSetup, ChecksInputsInOrderBeforeAnyRequest) {
    TemporaryDirectory directory;
    std::string manifest = testing::readFile(site::manifestPath());
    // Swaps the manifest's 7-character quoted version that precedes "languages" for "2.0.0",
    // producing a manifest the app reports as incompatible.
    const std::string futureApp = directory.write(
        "future.json", manifest.replace(manifest.find("\"1.0.0\",\n  \"languages\""), 7, "\"2.0.0\""));
    std::string definition = testing::readFile(site::definitionPath());
    // Replaces the first '6' in the definition with '7', so the definition declares schema 7.
    const std::string schema7 =
        directory.write("schema7.json", definition.replace(definition.find("6"), 1, "7"));
    const std::string missing = directory.file("missing.json");
    const std::string good = site::manifestPath();
    const auto health = DefinitionRunKind::healthRun;

    const struct {
        std::vector<std::string> arguments;
        DefinitionRunKind kind;
        const char* error;
    } cases[] = {
        {{"definition-live-health", futureApp, missing, "   "}, health, "incompatibleApp"},
        {{"definition-live-health", good, missing, "   "}, health, "input must be a regular, non-symlink file"},
        {{"definition-live-health", "/dev/zero", site::definitionPath(), "q"}, health,
         "input must be a regular, non-symlink file"},
        {{"definition-live-health", good, site::definitionPath(), "   "}, health,
         "health-check query must contain 1 to 256 UTF-8 bytes"},
        {{"definition-live-health", good, schema7, "q"}, health, "unsupportedSchema(7)"},
        {{"definition-audit", good, schema7}, DefinitionRunKind::sourceOnly, "unsupportedSchema(7)"},
        {{"definition-audit", good, missing}, DefinitionRunKind::sourceOnly,
         "input must be a regular, non-symlink file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2]);
        auto transport = std::make_shared<FakeHTTPTransport>();
        EXPECT_EQ(failureOf(c.arguments, c.kind, transport), c.error);
        // No case may reach the network: each failure comes before the first request.
        EXPECT_TRUE(transport->calls().empty());
    }

    // Only a health run validates the manifest.
    EXPECT_NO_THROW(prepare({"definition-report", futureApp, site::definitionPath()}, DefinitionRunKind::sourceOnly));
}

}  // namespace
}  // namespace karvel::cli
