#pragma once

#include <vector>

#include "composition/SourceCatalogCompatibility.h"
#include "distribution/SourceUpdateCandidate.h"
#include "packaging/SourceRepositoryEntry.h"

namespace karvel {

/// One source a repository offers: its newest entry and the verdict on it.
struct SourceCatalogItem {
    SourceRepositoryEntry entry;
    SourceCatalogCompatibility compatibility;

    bool operator==(const SourceCatalogItem&) const = default;
};

/// One browse of a repository: its items in catalogue order, and the updates
/// it offers for the installed sources.
struct SourceCatalogSnapshot {
    std::vector<SourceCatalogItem> items;
    std::vector<SourceUpdateCandidate> updates;

    bool operator==(const SourceCatalogSnapshot&) const = default;
};

}  // namespace karvel
