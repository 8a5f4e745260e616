/*
 * Tests the parsers for repository command options: the --recommended flag, the single --icon-url
 * value, file-backed resource options and comma-separated domain lists. Malformed option lists
 * fail with the full usage text. Repeated names fail with their own message, and files that cannot
 * be read fail with the file-input message. Some tests pin the order in which these checks meet an
 * input, since that decides which message the user sees.
 */
#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "CLITestSupport.h"
#include "cli/CLIError.h"
#include "cli/OptionParsing.h"
#include "support/TestSupport.h"

namespace karvel::cli {
namespace {

FileSystem& fs = systemFileSystem();

using karvel::testing::failureOf;
using karvel::testing::TemporaryDirectory;
using Options = std::vector<std::string>;

// Computed once; every malformed-option case expects this exact text.
const std::string usage = usageText();

TEST(RecommendedFlag, RemovedWhereverItStands) {
    const Options options = {"--recommended", "--icon-url", "--recommended", "https://a.example/i.png",
                             "--recommended"};
    // Every occurrence is removed and the rest keep their order. Matching is case-sensitive, so
    // "--Recommended" stays.
    EXPECT_EQ(removingRecommendedFlag(options), (Options{"--icon-url", "https://a.example/i.png"}));
    EXPECT_TRUE(hasRecommendedFlag(options));
    EXPECT_FALSE(hasRecommendedFlag(Options{"--icon-url", "https://a.example/i.png"}));
    EXPECT_FALSE(hasRecommendedFlag(Options{"--Recommended"}));
    EXPECT_EQ(removingRecommendedFlag(Options{"--Recommended"}), (Options{"--Recommended"}));
}

TEST(IconURLOption, AcceptsOneHTTPSURLAsTyped) {
    struct Case {
        Options options;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"--icon-url", "https://cdn.example/icons/reader.png"}, "https://cdn.example/icons/reader.png"},
        {{"--icon-url", "HTTPS://cdn.example/i.png"}, "HTTPS://cdn.example/i.png"},
    };
    for (const auto& c : cases) {
        auto url = parseIconURLOption(c.options);
        ASSERT_EQ(url.has_value(), c.url.has_value());
        if (url) {
            EXPECT_EQ(url->text(), *c.url);
        }
    }
}

TEST(IconURLOption, RefusesEverythingElse) {
    struct Case {
        Options options;
        std::string description;
    };
    // Plain http, a missing value, a trailing name, unknown or wrongly cased names, a URL without
    // a scheme, a space in the URL and an empty value all fail with the usage text.
    const std::vector<Case> cases = {
        {{"--icon-url", "http://cdn.example/i.png"}, usage},
        {{"--icon-url"}, usage},
        {{"--icon-url", "https://cdn.example/i.png", "--icon-url"}, usage},
        {{"--icon", "https://cdn.example/i.png"}, usage},
        {{"--ICON-URL", "https://cdn.example/i.png"}, usage},
        {{"--recommended", "https://cdn.example/i.png"}, usage},  // the flag must be removed first
        {{"--icon-url", "cdn.example/i.png"}, usage},
        {{"--icon-url", "https://cdn.example/an icon.png"}, usage},
        {{"--icon-url", ""}, usage},
        {{"--icon-url", "https://a.example/1.png", "--icon-url", "https://a.example/2.png"},
         "resource option --icon-url was given more than once"},
        // A duplicate is reported before its value is looked at.
        {{"--icon-url", "https://a.example/1.png", "--icon-url", "http://a.example/2.png"},
         "resource option --icon-url was given more than once"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf([&] { parseIconURLOption(c.options); }), c.description)
            << ::testing::PrintToString(c.options);
    }
}

TEST(IconURLOption, TheRecommendedFlagMayStandBetweenNameAndValue) {
    // repository-create's option arguments, as it applies the parsers.
    const Options options = {"--icon-url", "--recommended", "https://cdn.example/i.png"};
    // Once the flag is removed, the name and value stand next to each other again and parse.
    auto url = parseIconURLOption(removingRecommendedFlag(options));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text(), "https://cdn.example/i.png");
    EXPECT_TRUE(hasRecommendedFlag(options));

    const Options onlyFlag = {"--recommended"};
    // A list holding only the flag parses to no icon URL.
    EXPECT_EQ(parseIconURLOption(removingRecommendedFlag(onlyFlag)), std::nullopt);
    EXPECT_TRUE(hasRecommendedFlag(onlyFlag));
}

TEST(ResourceOptions, ReadsIconAndFilters) {
    TemporaryDirectory directory;
    auto icon = directory.write("icon.png", "\x89PNG");
    auto filters = directory.write("filters.json", "[]");
    // No options give an all-empty ResourceOptions.
    EXPECT_EQ(parseResourceOptions(fs, Options{}), ResourceOptions{});
    auto both = parseResourceOptions(fs, Options{"--filters", filters, "--icon", icon});
    // Each option holds the file's raw bytes, not its path.
    EXPECT_EQ(both.icon, "\x89PNG");
    EXPECT_EQ(both.filters, "[]");
    auto onlyIcon = parseResourceOptions(fs, Options{"--icon", icon});
    EXPECT_EQ(onlyIcon.icon, "\x89PNG");
    EXPECT_EQ(onlyIcon.filters, std::nullopt);
}

TEST(ResourceOptions, FailuresInTheOrderTheyAreMet) {
    TemporaryDirectory directory;
    auto icon = directory.write("icon.png", "\x89PNG");
    auto filters = directory.write("filters.json", "[]");
    auto large = directory.write("large.png", std::string(262'145, 'p'));
    auto atLimit = directory.write("limit.png", std::string(262'144, 'p'));
    auto missing = directory.file("missing.png");
    const std::string notRegular = "input must be a regular, non-symlink file";
    struct Case {
        Options options;
        std::string description;
    };
    // An unknown name with a missing file gives the file error, not usage, so the file is read
    // first. 262'145 bytes is one over the limit that 262'144 meets. A second --icon with a
    // missing file reports the file error, not the duplicate. The last case must succeed, which
    // failureOf reports as "<no error>".
    const std::vector<Case> cases = {
        {{"--icon"}, usage},
        {{"--icon", icon, "--filters"}, usage},
        {{"--unknown", icon}, usage},
        {{"--unknown", missing}, notRegular},  // the file is read before the name is looked at
        {{"--icon", missing}, notRegular},
        {{"--icon", directory.path()}, notRegular},
        {{"--filters", large}, "input exceeds the supported size limit"},
        {{"--icon", icon, "--icon", icon}, "resource option --icon was given more than once"},
        {{"--icon", icon, "--icon", missing}, notRegular},
        {{"--filters", filters, "--filters", filters}, "resource option --filters was given more than once"},
        {{"--icon", atLimit, "--filters", filters}, "<no error>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf([&] { parseResourceOptions(fs, c.options); }), c.description)
            << ::testing::PrintToString(c.options);
    }
}

TEST(DomainList, TrimmedLowerCasedWithoutEmptyEntries) {
    struct Case {
        std::string text;
        std::vector<std::string> domains;
    };
    // Entries are split on commas, trimmed (tab, newline and no-break space included) and
    // lowercased. Empty entries are dropped. Order and duplicates are kept.
    const std::vector<Case> cases = {
        {" A.Example.COM , ,b.example,,", {"a.example.com", "b.example"}},
        {"", {}},
        {",,,", {}},
        {"one.example", {"one.example"}},
        {"\tTabbed.Example\n,\u00a0nbsp.example ", {"tabbed.example", "nbsp.example"}},
        {"b.example,a.example,b.example", {"b.example", "a.example", "b.example"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseDomainList(c.text), c.domains) << c.text;
}

}  // namespace
}  // namespace karvel::cli
