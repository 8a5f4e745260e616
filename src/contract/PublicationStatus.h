/*
 * Converts PublicationStatus to and from its raw text, the case name spelled exactly as declared,
 * with both directions usable in constant expressions.
 */
#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// The publication status of a title.
enum class PublicationStatus { ongoing, completed, hiatus, cancelled, unknown };

constexpr std::string_view rawValue(PublicationStatus value) noexcept {
    switch (value) {
    case PublicationStatus::ongoing: return "ongoing";
    case PublicationStatus::completed: return "completed";
    case PublicationStatus::hiatus: return "hiatus";
    case PublicationStatus::cancelled: return "cancelled";
    case PublicationStatus::unknown: return "unknown";
    }
    // Reached only for a value outside the five declared cases, which yields an empty view.
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<PublicationStatus> publicationStatusFromRaw(std::string_view text) noexcept {
    if (text == "ongoing") return PublicationStatus::ongoing;
    if (text == "completed") return PublicationStatus::completed;
    if (text == "hiatus") return PublicationStatus::hiatus;
    if (text == "cancelled") return PublicationStatus::cancelled;
    if (text == "unknown") return PublicationStatus::unknown;
    // Any other spelling, such as "Ongoing" or " ongoing", yields no value, since nothing here
    // trims or folds case.
    return std::nullopt;
}

}  // namespace karvel
