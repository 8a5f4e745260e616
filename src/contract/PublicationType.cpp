/*
 * Converts PublicationType to and from text. rawValue and publicationTypeFromRaw round-trip the
 * declared case names, while publicationTypeFromProviderValue accepts looser provider wording by
 * normalizing it first and then looking it up in a fixed alias table.
 */
#include "contract/PublicationType.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Text.h"

namespace karvel {

std::string_view rawValue(PublicationType value) noexcept {
    switch (value) {
    case PublicationType::manga: return "manga";
    case PublicationType::manhwa: return "manhwa";
    case PublicationType::manhua: return "manhua";
    case PublicationType::webtoon: return "webtoon";
    case PublicationType::thai: return "thai";
    case PublicationType::westernComic: return "westernComic";
    case PublicationType::oneShot: return "oneShot";
    case PublicationType::doujinshi: return "doujinshi";
    case PublicationType::novel: return "novel";
    }
    return {};
}

// Walks allPublicationTypes and compares each case's raw text, so this stays in step with
// rawValue; a case left out of that array could never be read back.
std::optional<PublicationType> publicationTypeFromRaw(std::string_view text) noexcept {
    for (auto type : allPublicationTypes) {
        if (rawValue(type) == text) return type;
    }
    return std::nullopt;
}

std::optional<PublicationType> publicationTypeFromProviderValue(std::string_view text) {
    // Several aliases map to one case: "webcomiclongstrip" and "webtoon" both give webtoon. Every
    // alias is already in normalized form, lower case with no separators.
    static constexpr std::pair<std::string_view, PublicationType> aliases[] = {
        {"manga", PublicationType::manga},
        {"manhwa", PublicationType::manhwa},
        {"manhua", PublicationType::manhua},
        {"webtoon", PublicationType::webtoon},
        {"webcomiclongstrip", PublicationType::webtoon},
        {"thai", PublicationType::thai},
        {"thaicomic", PublicationType::thai},
        {"westerncomic", PublicationType::westernComic},
        {"western", PublicationType::westernComic},
        {"oneshot", PublicationType::oneShot},
        {"doujinshi", PublicationType::doujinshi},
        {"doujin", PublicationType::doujinshi},
        {"novel", PublicationType::novel},
        {"lightnovel", PublicationType::novel},
    };
    // Example: "  Light_Novel " trims to "Light_Novel", lower-cases to "light_novel", then loses
    // the underscore to become "lightnovel", which matches novel.
    std::string normalized = text::lowercase(text::trimView(text));
    // Only these three go; a tab or other white space inside the text stays and
    // keeps the wording from matching.
    std::erase_if(normalized, [](char c) { return c == '-' || c == '_' || c == ' '; });
    // Linear search over the fourteen entries, where the first equal alias wins; empty input
    // normalizes to "" and matches none.
    for (const auto& [alias, type] : aliases) {
        if (normalized == alias) return type;
    }
    return std::nullopt;
}

}  // namespace karvel
