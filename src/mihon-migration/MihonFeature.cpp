/*
 * Maps each feature case to its raw name through a table indexed by the case's integer value, and
 * back by linear search. Features are ordered by that name.
 */
#include "mihon-migration/MihonFeature.h"

#include <array>

namespace karvel {

namespace {
// Entries must stay in the enum's declaration order, because rawValue indexes by the case's
// integer value and mihonFeatureFromRaw casts the found index back into a case.
constexpr std::array<std::string_view, 12> rawValues = {
    "androidDependency",
    "authentication",
    "cloudflareOrWebChallenge",
    "cookies",
    "customImageHandling",
    "customNetworkInterceptor",
    "dynamicRequestSigning",
    "graphql",
    "htmlParsing",
    "jsonAPI",
    "preferences",
    "stringInterpolation",
};
}  // namespace

std::string_view rawValue(MihonFeature value) noexcept { return rawValues[static_cast<std::size_t>(value)]; }

std::optional<MihonFeature> mihonFeatureFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<MihonFeature>(i);
    }
    return std::nullopt;
}

// Compares names, not integer values; the two orders agree only while the cases stay declared
// alphabetically.
bool operator<(MihonFeature a, MihonFeature b) noexcept { return rawValue(a) < rawValue(b); }

}  // namespace karvel
