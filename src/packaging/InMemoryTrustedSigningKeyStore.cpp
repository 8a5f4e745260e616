#include "packaging/InMemoryTrustedSigningKeyStore.h"

#include "packaging/TrustedSigningKeyPolicy.h"
#include "packaging/TrustedSigningKeyStoreError.h"

namespace karvel {

InMemoryTrustedSigningKeyStore::InMemoryTrustedSigningKeyStore(
    const std::vector<TrustedSigningKey>& keys) {
    for (const auto& key : keys) keys_.try_emplace(key.keyID, key);
}

std::optional<TrustedSigningKey> InMemoryTrustedSigningKeyStore::key(const std::string& keyID) {
    std::lock_guard lock(mutex_);
    auto found = keys_.find(keyID);
    if (found == keys_.end()) return std::nullopt;
    return found->second;
}

void InMemoryTrustedSigningKeyStore::trust(const TrustedSigningKey& key, bool replacingExisting) {
    TrustedSigningKeyPolicy::validate(key);
    std::lock_guard lock(mutex_);
    auto found = keys_.find(key.keyID);
    if (found != keys_.end() && found->second.publicKey != key.publicKey && !replacingExisting) {
        throw TrustedSigningKeyStoreError::keyIDConflict(key.keyID);
    }
    keys_.insert_or_assign(key.keyID, key);
}

void InMemoryTrustedSigningKeyStore::remove(const std::string& keyID) {
    std::lock_guard lock(mutex_);
    keys_.erase(keyID);
}

}  // namespace karvel
