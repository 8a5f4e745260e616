#pragma once

#include <cstdint>

#include "contract/ManifestValidator.h"
#include "contract/SemanticVersion.h"

/// What this build of the app accepts: the manifest versions it reads, the
/// source API it implements, its own version and the bounds its definition
/// validator sets. Whoever judges a manifest or a definition for this app takes
/// them from here; tests that probe other configurations name their own.
namespace karvel::app {

inline constexpr ManifestValidator::VersionRange manifestVersions{.lowest = 1, .highest = 1};
inline constexpr SemanticVersion apiVersion(1, 1, 0);
inline constexpr SemanticVersion version(1, 0, 0);

/// An operation's requests, its own included.
inline constexpr std::int64_t maximumRequestsPerOperation = 4;
/// The most `extract` entries one preflight step may have.
inline constexpr std::int64_t maximumOutputsPerStep = 16;

}  // namespace karvel::app

namespace karvel {

/// The manifest validator of this build.
inline ManifestValidator appManifestValidator() {
    return ManifestValidator(
        {.manifestVersions = app::manifestVersions, .apiVersion = app::apiVersion, .appVersion = app::version});
}

}  // namespace karvel
