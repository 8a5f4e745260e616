#pragma once

#include <cstdint>

#include "contract/ManifestValidationError.h"
#include "contract/SemanticVersion.h"
#include "contract/SourceManifest.h"

namespace karvel {

/// Whether a manifest is well formed (`validateStructure`) and whether the
/// running app can use it (`validate`). Both throw the first broken rule's
/// `ManifestValidationError`; callers choose the configuration.
class ManifestValidator {
public:
    /// A closed range of accepted `manifestVersion` values.
    struct VersionRange {
        std::int64_t lowest;
        std::int64_t highest;
        bool contains(std::int64_t value) const noexcept { return value >= lowest && value <= highest; }
    };

    /// What a validator accepts; named, so the two versions cannot be swapped
    /// unnoticed. This build's own is `appManifestValidator()`.
    struct Configuration {
        VersionRange manifestVersions;
        SemanticVersion apiVersion;
        SemanticVersion appVersion;
    };

    explicit ManifestValidator(const Configuration& configuration)
        : supportedManifestVersions(configuration.manifestVersions),
          supportedAPIVersion(configuration.apiVersion),
          appVersion(configuration.appVersion) {}

    VersionRange supportedManifestVersions;
    SemanticVersion supportedAPIVersion;
    SemanticVersion appVersion;

    /// The field rules alone.
    void validateStructure(const SourceManifest& manifest) const;
    /// The field rules, then the contract-version and app-version gates.
    void validate(const SourceManifest& manifest) const;

    static constexpr std::size_t maximumIdentifierBytes = 128;
    static constexpr std::size_t maximumDisplayTextBytes = 128;
    static constexpr std::size_t maximumLanguages = 32;
    static constexpr std::size_t maximumLanguageBytes = 35;
    static constexpr std::size_t maximumDomains = 64;
    static constexpr std::size_t maximumURLBytes = 4096;
    static constexpr std::size_t maximumSignatureBytes = 1024;
    static constexpr std::int64_t maximumMinimumAge = 18;
};

}  // namespace karvel
