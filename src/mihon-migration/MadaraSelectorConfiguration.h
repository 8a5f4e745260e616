#pragma once

#include <optional>
#include <string>

namespace karvel {

/// The few Madara selectors a source may replace, and whether its search keeps
/// to manga. Absent selectors leave the baseline's own.
struct MadaraSelectorConfiguration {
    std::optional<std::string> alternativeTitles;
    std::optional<std::string> description;
    std::optional<std::string> status;
    std::optional<std::string> pageImages;
    bool filtersNonMangaItems = true;

    /// A source that overrides nothing: every selector the baseline's, search kept to manga.
    static MadaraSelectorConfiguration standard() { return {}; }

    bool operator==(const MadaraSelectorConfiguration&) const = default;
};

}  // namespace karvel
