#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace karvel {

/// One step of a health run, from finding a title to loading its first image.
enum class SourceHealthCheck { search, mangaDetails, chapters, pages, firstImage };

/// Every check, in the order a run performs them.
inline constexpr std::array<SourceHealthCheck, 5> allSourceHealthChecks = {
    SourceHealthCheck::search, SourceHealthCheck::mangaDetails, SourceHealthCheck::chapters,
    SourceHealthCheck::pages, SourceHealthCheck::firstImage};

constexpr std::string_view rawValue(SourceHealthCheck value) noexcept {
    switch (value) {
    case SourceHealthCheck::search: return "search";
    case SourceHealthCheck::mangaDetails: return "mangaDetails";
    case SourceHealthCheck::chapters: return "chapters";
    case SourceHealthCheck::pages: return "pages";
    case SourceHealthCheck::firstImage: return "firstImage";
    }
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<SourceHealthCheck> sourceHealthCheckFromRaw(std::string_view text) noexcept {
    if (text == "search") return SourceHealthCheck::search;
    if (text == "mangaDetails") return SourceHealthCheck::mangaDetails;
    if (text == "chapters") return SourceHealthCheck::chapters;
    if (text == "pages") return SourceHealthCheck::pages;
    if (text == "firstImage") return SourceHealthCheck::firstImage;
    return std::nullopt;
}

}  // namespace karvel
