#pragma once

#include <optional>
#include <string>
#include <vector>

#include "composition/RegisteredSource.h"
#include "contract/SourceManifest.h"
#include "health/SourceHealthReport.h"

namespace karvel {

/// The per-source records as the external source coordinator uses them.
class SourceRegistryServing {
public:
    virtual ~SourceRegistryServing() = default;

    /// Records the manifest's version as the active one of its source.
    virtual RegisteredSource registerSource(const SourceManifest& manifest) = 0;
    virtual std::optional<RegisteredSource> source(const std::string& id) = 0;
    /// Every record, ascending by source identifier.
    virtual std::vector<RegisteredSource> allSources() = 0;
    virtual RegisteredSource setEnabled(bool isEnabled, const std::string& sourceID) = 0;
    /// Drops the record; an unknown identifier is no error.
    virtual void remove(const std::string& sourceID) = 0;
    /// Stores the report as the latest of the active version.
    virtual RegisteredSource recordHealth(const SourceHealthReport& report) = 0;
};

}  // namespace karvel
