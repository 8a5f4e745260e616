#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// The summary of a health run.
enum class SourceHealthStatus {
    /// Every check passed.
    operational,
    /// The content checks passed, the first image did not.
    partialOutage,
    /// A content check failed or was skipped.
    broken,
};

constexpr std::string_view rawValue(SourceHealthStatus value) noexcept {
    switch (value) {
    case SourceHealthStatus::operational: return "operational";
    case SourceHealthStatus::partialOutage: return "partialOutage";
    case SourceHealthStatus::broken: return "broken";
    }
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<SourceHealthStatus> sourceHealthStatusFromRaw(std::string_view text) noexcept {
    if (text == "operational") return SourceHealthStatus::operational;
    if (text == "partialOutage") return SourceHealthStatus::partialOutage;
    if (text == "broken") return SourceHealthStatus::broken;
    return std::nullopt;
}

}  // namespace karvel
