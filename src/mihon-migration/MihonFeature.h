#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// A risky or notable thing a Mihon extension's code uses.
enum class MihonFeature {
    androidDependency,
    authentication,
    cloudflareOrWebChallenge,
    cookies,
    customImageHandling,
    customNetworkInterceptor,
    dynamicRequestSigning,
    graphql,
    htmlParsing,
    jsonAPI,
    preferences,
    stringInterpolation,
};

/// The raw value: the case name.
std::string_view rawValue(MihonFeature value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for any other text.
std::optional<MihonFeature> mihonFeatureFromRaw(std::string_view raw) noexcept;

// Ordered by raw value text (the cases are declared in that order too).
bool operator<(MihonFeature a, MihonFeature b) noexcept;
inline bool operator>(MihonFeature a, MihonFeature b) noexcept { return b < a; }
inline bool operator<=(MihonFeature a, MihonFeature b) noexcept { return !(b < a); }
inline bool operator>=(MihonFeature a, MihonFeature b) noexcept { return !(a < b); }

}  // namespace karvel
