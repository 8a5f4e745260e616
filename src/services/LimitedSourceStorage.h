#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "contract/SourceManifest.h"
#include "platform/Crypto.h"

namespace karvel {

/// A small in-memory key-value store of bytes per source, under one byte quota
/// per source, for sources that declare `limitedStorage`. The manifest's id
/// selects the source's own values, so no source reaches another's.
class LimitedSourceStorage {
public:
    explicit LimitedSourceStorage(std::int64_t quotaBytesPerSource) : quotaBytesPerSource_(quotaBytesPerSource) {}

    std::int64_t quotaBytesPerSource() const noexcept { return quotaBytesPerSource_; }

    /// The value under `key`, or nothing.
    std::optional<Bytes> data(const std::string& key, const SourceManifest& manifest);
    /// Stores `value` under `key`, or removes the key without a value. A write
    /// that would bring the source's total over the quota changes nothing and
    /// fails with `bodyTooLarge(actual: total, maximum: quota)`.
    void set(const std::optional<Bytes>& value, const std::string& key, const SourceManifest& manifest);

private:
    static void check(const std::string& key, const SourceManifest& manifest);

    std::int64_t quotaBytesPerSource_;
    std::mutex mutex_;
    std::map<std::string, std::map<std::string, Bytes>> values_;
};

}  // namespace karvel
