#include <gtest/gtest.h>

#include "cli/CLIError.h"
#include "platform/Crypto.h"
#include "support/TestSupport.h"

namespace karvel::cli {
namespace {

using karvel::testing::runKarvel;

TEST(Usage, UsageTextIsOneLineJoinedByBars) {
    const std::string& usage = usageText();
    EXPECT_EQ(usage.rfind("usage: karvel init <provider-https-url> <output-directory> [--name <name>]", 0), 0u);
    EXPECT_EQ(usage.find('\n'), std::string::npos);
    EXPECT_NE(usage.find(" | publish <orvane-publish.json> | key-generate <private-key-file> | "),
              std::string::npos);
    // The "|" inside "<html|json>" is the form's own, not a separator.
    EXPECT_NE(usage.find("[--format <html|json>]"), std::string::npos);
    EXPECT_TRUE(usage.ends_with(" | mangathemesia-template <name> <language> <base-url> | fixture-health"));
    EXPECT_EQ(usage.find("definition-"), std::string::npos);
    EXPECT_EQ(usage.find("--recommended"), std::string::npos);
}

// Each argument list selects no command, so the binary prints exactly the
// usage line: the byte count and digest pin every character of it.
TEST(Usage, BinaryPrintsTheUsageLineForEveryUnselectableCommandLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fixture-health", "x"},
        {"manifest", "a", "b"},
        {"MANIFEST", "a"},
        {"manifestx", "a"},
        {"init", "u"},
        {"mihon-corpus", "a", "b", "c"},
        {"repository-create", "1", "2", "3", "4", "5", "6"},
        {"--help"},
        {""},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.empty() ? std::string("<none>") : arguments.front());
        auto result = runKarvel(arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.size(), 2097u);
        EXPECT_EQ(sha256Hex(result.err),
                  "d26264a6aff618ec42eeb2fa4662d9af5535853a5f9c34265358248960e15c0f");
        EXPECT_EQ(result.err, "error: " + usageText() + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

}  // namespace
}  // namespace karvel::cli
