#pragma once

#include <vector>

#include "mihon-migration/MadaraSelectorConfiguration.h"
#include "mihon-migration/MihonSourceInput.h"

namespace karvel {

/// Reads the selector configuration of a Madara source that only overrides
/// selectors, from plain literal overrides; anything else is refused, so a
/// configuration is only ever complete.
class MadaraSelectorConfigurationParser {
public:
    /// Throws the profiler's and the lexer's errors or `MadaraSelectorConfigurationError`:
    /// non-literal overrides are reported before unsupported ones.
    MadaraSelectorConfiguration parse(const std::vector<MihonSourceInput>& inputs) const;
};

}  // namespace karvel
