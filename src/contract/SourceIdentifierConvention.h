#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvel {

/// Source identifiers of two segments, "<language>.<site>": a two- or
/// three-letter language code (or "multi") and the lower-case letters and digits
/// of the source's name. Used to name generated sources.
class SourceIdentifierConvention {
public:
    SourceIdentifierConvention() = delete;

    static constexpr std::string_view multiLanguageSegment = "multi";
    static constexpr std::string_view fallbackSiteSegment = "source";
    static constexpr std::size_t maximumSiteSegmentLength = 100;

    static std::string identifier(const std::optional<std::string>& language, std::string_view name);
    /// The first piece of the tag, lower-cased, when it is 2 or 3 letters a–z; else "multi".
    static std::string languageSegment(const std::optional<std::string>& language);
    /// The name folded, lower-cased and reduced to a–z and 0–9, at most 100
    /// characters; "source" when nothing is left.
    static std::string siteSegment(std::string_view name);
    static bool isConventional(std::string_view identifier) noexcept;
};

}  // namespace karvel
