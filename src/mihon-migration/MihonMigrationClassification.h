#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// How far a Mihon extension can move to a declarative definition.
enum class MihonMigrationClassification {
    declarativeCandidate,
    assisted,
    manualAdapterRequired,
};

/// The raw value: the case name.
std::string_view rawValue(MihonMigrationClassification value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for any other text.
std::optional<MihonMigrationClassification> mihonMigrationClassificationFromRaw(std::string_view raw) noexcept;

}  // namespace karvel
