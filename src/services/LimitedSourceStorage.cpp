/*
 * Keeps small byte values per source, in a map from manifest id to a map of keys, guarded by one
 * mutex. Every read or write first checks the limitedStorage capability and the key's pattern. A
 * write is refused when the source's values together would exceed the per-source quota.
 */
#include "services/LimitedSourceStorage.h"

#include "contract/KeyIdentifierPattern.h"
#include "contract/SourceError.h"

namespace karvel {

// check reads only its arguments, so it runs before the lock is taken.
void LimitedSourceStorage::check(const std::string& key, const SourceManifest& manifest) {
    if (!manifest.capabilities.contains(SourceCapability::limitedStorage)) {
        throw SourceError::policyViolation(PolicyViolation::capabilityNotDeclared(SourceCapability::limitedStorage));
    }
    if (!matchesKeyIdentifierPattern(key)) throw SourceError::parseFailed("Invalid storage key");
}

std::optional<Bytes> LimitedSourceStorage::data(const std::string& key, const SourceManifest& manifest) {
    check(key, manifest);
    std::lock_guard lock(mutex_);
    const auto source = values_.find(manifest.id);
    if (source == values_.end()) return std::nullopt;
    const auto value = source->second.find(key);
    if (value == source->second.end()) return std::nullopt;
    return value->second;
}

void LimitedSourceStorage::set(const std::optional<Bytes>& value, const std::string& key,
                               const SourceManifest& manifest) {
    check(key, manifest);
    std::lock_guard lock(mutex_);
    // Worked on a copy, so a write over the quota leaves the stored values as they were.
    std::map<std::string, Bytes> updated;
    if (const auto source = values_.find(manifest.id); source != values_.end()) updated = source->second;
    if (value) {
        updated[key] = *value;
    } else {
        // A nullopt value removes the key, and erasing a key that is absent changes nothing.
        updated.erase(key);
    }
    std::int64_t total = 0;
    // Only value bytes count, not keys. With a quota of 10 and 6 bytes stored, setting another key
    // to 5 bytes gives a total of 11 and throws.
    for (const auto& [name, bytes] : updated) total += static_cast<std::int64_t>(bytes.size());
    if (total > quotaBytesPerSource_) {
        throw SourceError::policyViolation(PolicyViolation::bodyTooLarge(total, quotaBytesPerSource_));
    }
    values_[manifest.id] = std::move(updated);
}

}  // namespace karvel
