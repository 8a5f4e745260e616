/*
 * Tests parsing of publication types, statuses and viewer hints. The provider lookup for types
 * tolerates variations in wording. The raw-value lookups require exact spelling and round-trip
 * with rawValue.
 */
#include <gtest/gtest.h>

#include "contract/PublicationStatus.h"
#include "contract/PublicationType.h"
#include "contract/ViewerHint.h"

namespace karvel {
namespace {

// Surrounding whitespace, including no-break and em spaces, is ignored, and so is letter case.
// Spaces, dashes and underscores between words are accepted. A tab or no-break space inside a
// word, parentheses and a slash all give nullopt, and so does blank text.
TEST(PublicationTypeTests, ProviderWording) {
    struct Case {
        const char* text;
        std::optional<PublicationType> expected;
    } cases[] = {
        {"Manga", PublicationType::manga},
        {"  MANHWA\n", PublicationType::manhwa},
        {"Web Comic (Long Strip)", std::nullopt},
        {"webcomic-long_strip", PublicationType::webtoon},
        {"Thai Comic", PublicationType::thai},
        {"Western", PublicationType::westernComic},
        {"One-shot", PublicationType::oneShot},
        {"Doujin", PublicationType::doujinshi},
        {"Light Novel", PublicationType::novel},
        {"LIGHT_NOVEL", PublicationType::novel},
        {"web\ttoon", std::nullopt},
        {"web\u00a0toon", std::nullopt},
        {"\u00a0webtoon\u2003", PublicationType::webtoon},
        {"manhua/manhwa", std::nullopt},
        {"comic strip", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(publicationTypeFromProviderValue(c.text), c.expected) << c.text;
}

// Nine types exist. Each raw value parses back through both lookups. The raw lookup is
// case-sensitive, so "Manga" fails there, though the provider lookup accepts it.
TEST(PublicationTypeTests, EveryRawValueMatchesItsOwnCase) {
    EXPECT_EQ(allPublicationTypes.size(), 9u);
    for (auto type : allPublicationTypes) {
        EXPECT_EQ(publicationTypeFromRaw(rawValue(type)), type);
        EXPECT_EQ(publicationTypeFromProviderValue(rawValue(type)), type);
    }
    EXPECT_EQ(publicationTypeFromRaw("Manga"), std::nullopt);
}

// Status and viewer hint raw lookups accept only their exact spellings, so a capitalised or
// abbreviated form yields nullopt.
TEST(PublicationTypeTests, StatusAndViewerHintRawValues) {
    EXPECT_EQ(publicationStatusFromRaw("cancelled"), PublicationStatus::cancelled);
    EXPECT_EQ(publicationStatusFromRaw("Cancelled"), std::nullopt);
    EXPECT_EQ(rawValue(PublicationStatus::hiatus), "hiatus");
    EXPECT_EQ(viewerHintFromRaw("verticalContinuous"), ViewerHint::verticalContinuous);
    EXPECT_EQ(viewerHintFromRaw("rtl"), std::nullopt);
    EXPECT_EQ(rawValue(ViewerHint::rightToLeft), "rightToLeft");
}

}  // namespace
}  // namespace karvel
