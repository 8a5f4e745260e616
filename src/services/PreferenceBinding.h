#pragma once

#include <string>

namespace karvel {

/// Which stored preference feeds which name of a declarative source's context.
struct PreferenceBinding {
    std::string contextKey;
    std::string preferenceKey;

    bool operator==(const PreferenceBinding&) const = default;
};

}  // namespace karvel
