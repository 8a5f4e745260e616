#pragma once

#include <compare>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A "MAJOR.MINOR.PATCH" version, ordered numerically. A pre-release suffix is
/// accepted when reading and dropped; build metadata is not accepted.
struct SemanticVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    /// Components must be zero or more; the parser never yields a negative one.
    /// A negative component is a caller's fault and stops the program, so none is
    /// ever stored.
    constexpr SemanticVersion(std::int64_t major, std::int64_t minor, std::int64_t patch)
        : major(major), minor(minor), patch(patch) {
        if (major < 0 || minor < 0 || patch < 0) std::abort();
    }

    /// nullopt when the text is not a version.
    static std::optional<SemanticVersion> parse(std::string_view text);

    /// "1.10.0": decimal, no leading zeros or sign.
    std::string description() const;

    friend constexpr auto operator<=>(const SemanticVersion&, const SemanticVersion&) = default;

    /// A JSON string; one that does not parse fails with
    /// "Expected semantic version in MAJOR.MINOR.PATCH form".
    static SemanticVersion fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel

/// Feeds major, minor and patch in that order, so equal versions hash equally.
template <>
struct std::hash<karvel::SemanticVersion> {
    std::size_t operator()(const karvel::SemanticVersion& version) const noexcept {
        std::size_t seed = 0;
        for (auto component : {version.major, version.minor, version.patch}) {
            seed ^= std::hash<std::int64_t>{}(component) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        }
        return seed;
    }
};
