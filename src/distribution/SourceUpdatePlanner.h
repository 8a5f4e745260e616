#pragma once

#include <vector>

#include "distribution/InstalledSourceReference.h"
#include "distribution/SourceUpdateCandidate.h"
#include "packaging/SourceRepositoryIndex.h"

namespace karvel {

/// Lists the updates a repository index offers for the installed sources: per
/// source the newest entry above the installed version, with what it needs in
/// trust. Plans only; downloads and installs nothing.
class SourceUpdatePlanner {
public:
    /// Sorted by source identifier in byte order. Throws the index validator's
    /// `RepositoryIndexError` (checked first, even with nothing installed) or
    /// `SourceUpdatePlannerError` for an identifier installed twice.
    std::vector<SourceUpdateCandidate> candidates(const std::vector<InstalledSourceReference>& installed,
                                                  const SourceRepositoryIndex& index) const;
};

}  // namespace karvel
