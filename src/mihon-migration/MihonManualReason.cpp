/*
 * Maps each manual reason to its raw name through a table indexed by the case's integer value, and
 * back by linear search. Reasons are ordered by that name.
 */
#include "mihon-migration/MihonManualReason.h"

#include <array>

namespace karvel {

namespace {
// Must list the names in the enum's declaration order, because both lookups depend on a name's
// position matching its case's integer value.
constexpr std::array<std::string_view, 11> rawValues = {
    "androidRuntimeDependency",
    "contentMetadataReview",
    "customImageAlgorithm",
    "customNetworkInterceptor",
    "dynamicBaseURL",
    "dynamicRequestSigning",
    "extractionMappingRequired",
    "missingBaseURL",
    "missingRequiredOperation",
    "providerChallengeFlow",
    "sourcePatternNotRecognized",
};
}  // namespace

std::string_view rawValue(MihonManualReason value) noexcept { return rawValues[static_cast<std::size_t>(value)]; }

std::optional<MihonManualReason> mihonManualReasonFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<MihonManualReason>(i);
    }
    return std::nullopt;
}

// Compares names, so reordering the enum cases does not change how reasons sort.
bool operator<(MihonManualReason a, MihonManualReason b) noexcept { return rawValue(a) < rawValue(b); }

}  // namespace karvel
