#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// Why a person must review or hand-write part of a migrated source.
enum class MihonManualReason {
    androidRuntimeDependency,
    contentMetadataReview,
    customImageAlgorithm,
    customNetworkInterceptor,
    dynamicBaseURL,
    dynamicRequestSigning,
    extractionMappingRequired,
    missingBaseURL,
    missingRequiredOperation,
    providerChallengeFlow,
    sourcePatternNotRecognized,
};

/// The raw value: the case name.
std::string_view rawValue(MihonManualReason value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for any other text.
std::optional<MihonManualReason> mihonManualReasonFromRaw(std::string_view raw) noexcept;

// Ordered by raw value text (the cases are declared in that order too).
bool operator<(MihonManualReason a, MihonManualReason b) noexcept;
inline bool operator>(MihonManualReason a, MihonManualReason b) noexcept { return b < a; }
inline bool operator<=(MihonManualReason a, MihonManualReason b) noexcept { return !(b < a); }
inline bool operator>=(MihonManualReason a, MihonManualReason b) noexcept { return !(a < b); }

}  // namespace karvel
