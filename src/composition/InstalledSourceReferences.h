#pragma once

#include <vector>

#include "composition/RegisteredSource.h"
#include "distribution/InstalledSourceReference.h"

namespace karvel {

/// Every registered source, switched off or not, as the update planner sees
/// it, in the order given.
std::vector<InstalledSourceReference> installedSourceReferences(const std::vector<RegisteredSource>& sources);

}  // namespace karvel
