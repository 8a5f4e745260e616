/*
 * Checks that SemanticVersion::parse accepts exactly three dot-separated decimal components, keeps
 * that numeric core and discards any hyphen suffix. It also checks that the resulting values
 * order, hash, print and round-trip through JSON consistently. The parsing cases pin what is
 * tolerated: leading zeros, one plus sign per component and a leading hyphen. They also pin what
 * is refused: build metadata, whitespace, a fourth component and numbers past the signed 64-bit
 * maximum.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "contract/SemanticVersion.h"
#include "platform/JSONDecoding.h"

namespace karvel {
namespace {

// Each text must parse and print back in canonical form. Leading zeros are dropped, and everything
// after the hyphen that follows the core is ignored, including a second hyphen ("1.2.3--x") or
// nothing at all ("1.2.3-"). The largest component, 9223372036854775807, is the int64 maximum.
TEST(SemanticVersionTests, ParsesCoreAndDropsPreReleaseSuffix) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"1.2.3", "1.2.3"},
        {"01.002.0003", "1.2.3"},
        {"+1.+2.+3", "1.2.3"},
        {"1.2.3-beta.1", "1.2.3"},
        {"1.2.3--x", "1.2.3"},
        {"-1.2.3", "1.2.3"},
        {"1.2.3-", "1.2.3"},
        {"01.2.0-rc.1", "1.2.0"},
        {"9223372036854775807.0.0", "9223372036854775807.0.0"},
    };
    for (const auto& c : cases) {
        const auto version = SemanticVersion::parse(c.text);
        ASSERT_TRUE(version.has_value()) << c.text;
        EXPECT_EQ(version->description(), c.expected) << c.text;
    }
}

// A plus-led build suffix is refused although a hyphen suffix is accepted. 9223372036854775808 is
// one past the int64 maximum, and the twenty-digit patch overflows too, so both reject instead of
// wrapping.
TEST(SemanticVersionTests, RejectsTextsThatAreNotVersions) {
    for (const std::string text : {"1.2.3+build.5", "v1.2.3", "1.2", "1.2.3.4", "1..3", "1.2.",
                                   " 1.2.3", "1.2.3 ", "1.2.x", "", "-", "---", "1.++2.3",
                                   "1.2._3", "1.2.3\n", "9223372036854775808.0.0",
                                   "0.0.99999999999999999999"}) {
        EXPECT_EQ(SemanticVersion::parse(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(SemanticVersionTests, OrdersNumerically) {
    // Components compare as numbers: 2 < 10 puts 1.2.3 before 1.10.0, where a text comparison
    // would not.
    EXPECT_LT(SemanticVersion(1, 2, 3), SemanticVersion(1, 10, 0));
    EXPECT_GT(SemanticVersion(2, 0, 0), SemanticVersion(1, 99, 99));
    EXPECT_LT(SemanticVersion(1, 2, 3), SemanticVersion(1, 2, 4));
    EXPECT_EQ(SemanticVersion::parse("1.2.3-alpha"), SemanticVersion(1, 2, 3));
    EXPECT_EQ(SemanticVersion(1, 10, 0).description(), "1.10.0");
    const std::hash<SemanticVersion> hash;
    // The hash sees only the numeric core, so "01.2.3-x" hashes like 1.2.3.
    EXPECT_EQ(hash(*SemanticVersion::parse("01.2.3-x")), hash(SemanticVersion(1, 2, 3)));
    EXPECT_NE(hash(SemanticVersion(1, 2, 3)), hash(SemanticVersion(3, 2, 1)));
}

// A negative component is a caller's fault; the constructor refuses it rather
// than store a value that no text could have produced.
TEST(SemanticVersionDeathTest, RefusesANegativeComponent) {
    // Each triple puts -1 in one position, so every component is checked on its own.
    for (auto [major, minor, patch] : {std::array<std::int64_t, 3>{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}) {
        EXPECT_DEATH((void)SemanticVersion(major, minor, patch), "")
            << major << "." << minor << "." << patch;
    }
    // Zero is accepted, so the bound is non-negative rather than positive.
    EXPECT_EQ(SemanticVersion(0, 0, 0).description(), "0.0.0");
}

TEST(SemanticVersionTests, CodesAsOneJSONString) {
    const auto read = [](const std::string& text) {
        return decodeJSON(text, [](const JSONField& root) {
            return SemanticVersion::fromJSON(root["version"]);
        });
    };
    // fromJSON reads the value as a version string, so the same leading-zero and suffix rules
    // apply.
    EXPECT_EQ(read(R"({"version":"01.2.3-rc"})"), SemanticVersion(1, 2, 3));
    EXPECT_EQ(SemanticVersion(1, 2, 3).toJSON(), JSONValue("1.2.3"));

    try {
        read(R"({"version":"1.2"})");
        FAIL() << "a two-part version decoded";
    } catch (const JSONDecodingError& error) {
        // The message names the key path ("version") before the version-specific reason.
        EXPECT_EQ(error.description(),
                  "JSON decoding failed at version: Expected semantic version in MAJOR.MINOR.PATCH form");
    }
    // A JSON number or null is refused; only the string form is accepted.
    EXPECT_THROW(read(R"({"version":1.2})"), JSONDecodingError);
    EXPECT_THROW(read(R"({"version":null})"), JSONDecodingError);
}

}  // namespace
}  // namespace karvel
