#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "contract/SourceManifest.h"
#include "platform/FileSystem.h"
#include "platform/PersistedStore.h"
#include "services/PreferenceValue.h"

namespace karvel {

/// The preferences users chose for sources, per source and key, in memory and,
/// given a location, in one preference file that follows the persisted store
/// rules. Every operation loads the file first, then serves only sources that
/// declare `preferences`, and only keys of the key identifier pattern. Entries
/// in the file are taken as they stand.
class SourcePreferencesStore {
public:
    /// The most UTF-8 bytes of one text of a value.
    static constexpr std::size_t maximumTextBytes = 4096;
    /// The most texts of a `strings` value.
    static constexpr std::size_t maximumTexts = 64;
    /// The most keys asked for at once.
    static constexpr std::size_t maximumKeysAsked = 64;

    using SourceValues = std::map<std::string, PreferenceValue>;

    /// Without `storagePath` the values live in memory only. Reads nothing yet.
    /// `maximumPersistedBytes` must be positive; the file system must outlive the store.
    SourcePreferencesStore(std::optional<std::string> storagePath, std::int64_t maximumPersistedBytes,
                           FileSystem& fileSystem = systemFileSystem());

    std::optional<PreferenceValue> value(const std::string& key, const SourceManifest& manifest);
    /// Stores `value` under `key`, or removes the key without one; the file is
    /// written also when nothing changes. Memory changes only once it was written.
    void set(const std::optional<PreferenceValue>& value, const std::string& key, const SourceManifest& manifest);
    /// The stored values of those keys that have one. An empty set checks no capability.
    SourceValues values(const std::set<std::string>& keys, const SourceManifest& manifest);

private:
    using Values = std::map<std::string, SourceValues>;

    PersistedStore<Values> store_;
    std::mutex mutex_;
};

}  // namespace karvel
