#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "composition/SourceRegistryServing.h"
#include "platform/Date.h"
#include "platform/FileSystem.h"
#include "platform/PersistedStore.h"

namespace karvel {

/// The records of installed external sources, in memory and, given a location,
/// in one registry file that follows the persisted store rules. Every failure is
/// a `SourceRegistryError`. Not safe for concurrent use.
class SourceRegistry final : public SourceRegistryServing {
public:
    static constexpr std::size_t maximumSources = 512;

    /// Without `storagePath` the records live in memory only. Reads nothing yet.
    /// `maximumPersistedBytes` must be positive; the clock and the file system
    /// must outlive the registry.
    SourceRegistry(std::optional<std::string> storagePath, std::int64_t maximumPersistedBytes,
                   const Clock& clock = systemClock(), FileSystem& fileSystem = systemFileSystem());
    SourceRegistry(std::optional<std::string>, std::int64_t, const Clock&&, FileSystem& = systemFileSystem()) = delete;

    /// Keeps `installedAt` and `isEnabled` of an existing record, and its health
    /// report while the version stays the same. A manifest whose record the
    /// registry could not load back is refused with `invalidData`.
    RegisteredSource registerSource(const SourceManifest& manifest) override;
    std::optional<RegisteredSource> source(const std::string& id) override;
    std::vector<RegisteredSource> allSources() override;
    /// Writes a new `updatedAt` also when the flag does not change.
    RegisteredSource setEnabled(bool isEnabled, const std::string& sourceID) override;
    void remove(const std::string& sourceID) override;
    RegisteredSource recordHealth(const SourceHealthReport& report) override;

private:
    using Records = std::map<std::string, RegisteredSource>;

    const Records& records();
    void store(Records next);

    const Clock* clock_;
    PersistedStore<Records> store_;
};

}  // namespace karvel
