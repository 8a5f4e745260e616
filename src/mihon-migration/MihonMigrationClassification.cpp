/*
 * Maps each classification case to its raw name and back through one table indexed by the case's
 * integer value.
 */
#include "mihon-migration/MihonMigrationClassification.h"

#include <array>

namespace karvel {

namespace {
// Table order must follow the enum: declarativeCandidate at 0, assisted at 1 and
// manualAdapterRequired at 2. Unlike the other raw-value tables, this one is not alphabetical.
constexpr std::array<std::string_view, 3> rawValues = {
    "declarativeCandidate",
    "assisted",
    "manualAdapterRequired",
};
}  // namespace

std::string_view rawValue(MihonMigrationClassification value) noexcept { return rawValues[static_cast<std::size_t>(value)]; }

std::optional<MihonMigrationClassification> mihonMigrationClassificationFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<MihonMigrationClassification>(i);
    }
    return std::nullopt;
}

}  // namespace karvel
