/*
 * Specifies how identifiers of the form "language.site" are built from an optional language tag
 * and a display name. It also specifies how isConventional judges any identifier. languageSegment
 * keeps a lower-cased primary subtag or falls back to "multi", and siteSegment folds the name to
 * lowercase ASCII letters and digits or falls back to "source".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contract/SourceIdentifierConvention.h"

namespace karvel {
namespace {

using Convention = SourceIdentifierConvention;

TEST(SourceIdentifierConventionTests, BuildsIdentifiersFromLanguageAndName) {
    EXPECT_EQ(Convention::identifier("en", "Blue Lotus Scans!"), "en.bluelotusscans");
    // Only the primary subtag survives ("pt-BR" gives pt), and the accent in "Mágica" folds to a
    // plain a.
    EXPECT_EQ(Convention::identifier("pt-BR", "Leitura Mágica 2"), "pt.leituramagica2");
    // A name with no ASCII-foldable characters becomes "source", and an absent language becomes
    // "multi".
    EXPECT_EQ(Convention::identifier(std::nullopt, "ずっと読む"), "multi.source");
    // Whatever odd input goes in, the built identifier must pass isConventional.
    EXPECT_TRUE(Convention::isConventional(Convention::identifier("EN", "Ünïcödé Ñame")));
}

TEST(SourceIdentifierConventionTests, LanguageSegment) {
    struct Case {
        std::optional<std::string> language;
        std::string expected;
    } cases[] = {
        {"en", "en"},         {"EN", "en"},        {"zh-Hans", "zh"},   {"pt-BR", "pt"},
        {"--fr--CA", "fr"},   {"all", "all"},      {std::nullopt, "multi"},
        {"", "multi"},        {"---", "multi"},    {"English", "multi"}, {"en_US", "multi"},
        {"e", "multi"},       {"é", "multi"},      {"e1", "multi"},
        // U+212A KELVIN SIGN lower-cases to an ASCII "k".
        {"\u212Ao", "ko"},
    };
    // Leading hyphens are skipped before the first subtag. Too short ("e"), too long ("English"),
    // underscores, digits and non-ASCII letters all fall back to "multi".
    for (const auto& c : cases) {
        EXPECT_EQ(Convention::languageSegment(c.language), c.expected)
            << c.language.value_or("<absent>");
    }
}

TEST(SourceIdentifierConventionTests, SiteSegment) {
    EXPECT_EQ(Convention::siteSegment("Blue Lotus Scans!"), "bluelotusscans");
    EXPECT_EQ(Convention::siteSegment("Leitura Mágica 2"), "leituramagica2");
    EXPECT_EQ(Convention::siteSegment("ずっと読む"), "source");
    EXPECT_EQ(Convention::siteSegment("!!! ..."), "source");
    EXPECT_EQ(Convention::siteSegment(""), "source");
    // The segment is cut to 100 characters, so 150 'A's become 100 'a's.
    EXPECT_EQ(Convention::siteSegment(std::string(150, 'A')), std::string(100, 'a'));
    // Letters the folding does not reduce to ASCII are dropped, not transliterated.
    EXPECT_EQ(Convention::siteSegment("Straße Ø"), "strae");
}

TEST(SourceIdentifierConventionTests, IsConventional) {
    // isConventional does not apply the 100-character cut: a 200-letter site segment passes.
    for (const std::string& id : std::vector<std::string>{"en.bluelotusscans", "multi.x1", "all.site", "en." + std::string(200, 'a')}) {
        EXPECT_TRUE(Convention::isConventional(id)) << id;
    }
    // Exactly one dot with a non-empty, lowercase, alphanumeric part on each side is needed, and
    // the language part must itself be a valid segment.
    for (const std::string& id : std::vector<std::string>{"EN.site", "en.Site", "en.site.extra", "english.site", "en.", ".site",
                                 "en-us.site", "en.my_site", "", "ensite", "e.site", "multi"}) {
        EXPECT_FALSE(Convention::isConventional(id)) << id;
    }
}

}  // namespace
}  // namespace karvel
