#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace karvel {

/// What kind of publication a title is.
enum class PublicationType {
    manga,
    manhwa,
    manhua,
    webtoon,
    thai,
    westernComic,
    oneShot,
    doujinshi,
    novel
};

inline constexpr std::array<PublicationType, 9> allPublicationTypes{
    PublicationType::manga,   PublicationType::manhwa,       PublicationType::manhua,
    PublicationType::webtoon, PublicationType::thai,         PublicationType::westernComic,
    PublicationType::oneShot, PublicationType::doujinshi,    PublicationType::novel};

std::string_view rawValue(PublicationType value) noexcept;

/// Exact, case-sensitive match of the raw text.
std::optional<PublicationType> publicationTypeFromRaw(std::string_view text) noexcept;

/// Maps a provider's wording ("Light Novel", "LIGHT_NOVEL", "web-toon") to a case:
/// trimmed, lower-cased, and with "-", "_" and spaces removed, the text must equal
/// one of the known aliases.
std::optional<PublicationType> publicationTypeFromProviderValue(std::string_view text);

}  // namespace karvel
