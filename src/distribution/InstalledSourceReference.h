#pragma once

#include <string>

#include "contract/SemanticVersion.h"

namespace karvel {

/// An installed source as the update planner sees it.
struct InstalledSourceReference {
    std::string sourceID;
    SemanticVersion version{0, 0, 0};
    /// The key identifier the installed version was signed under.
    std::string signingKeyID;

    bool operator==(const InstalledSourceReference&) const = default;
};

}  // namespace karvel
