#pragma once

#include "distribution/InstalledSourceReference.h"
#include "distribution/SourceUpdateTrustRequirement.h"
#include "packaging/SourceRepositoryEntry.h"

namespace karvel {

/// One update on offer: the installed source, the entry to update to, and what
/// it needs in trust.
struct SourceUpdateCandidate {
    InstalledSourceReference installed;
    SourceRepositoryEntry repositoryEntry;
    SourceUpdateTrustRequirement trustRequirement;

    bool operator==(const SourceUpdateCandidate&) const = default;
};

}  // namespace karvel
