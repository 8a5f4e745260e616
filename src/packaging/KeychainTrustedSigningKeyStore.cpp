#include "packaging/KeychainTrustedSigningKeyStore.h"

#include "packaging/TrustedSigningKeyPolicy.h"
#include "packaging/TrustedSigningKeyStoreError.h"

namespace karvel {

KeychainTrustedSigningKeyStore::KeychainTrustedSigningKeyStore(std::string service,
                                                               GenericPasswordKeychain& keychain)
    : service_(std::move(service)), keychain_(keychain) {}

std::optional<TrustedSigningKey> KeychainTrustedSigningKeyStore::key(const std::string& keyID) {
    std::lock_guard lock(mutex_);
    return lookUp(keyID);
}

std::optional<TrustedSigningKey> KeychainTrustedSigningKeyStore::lookUp(const std::string& keyID) {
    // The identifier becomes the item's account, so it is checked before the keychain sees it.
    if (!TrustedSigningKeyPolicy::isValidKeyID(keyID)) {
        throw TrustedSigningKeyStoreError::invalidKeyID();
    }
    std::optional<std::string> data;
    std::int32_t status = keychain_.copyMatching(service_, keyID, data);
    if (status == KeychainStatus::itemNotFound) return std::nullopt;
    if (status != KeychainStatus::success) throw TrustedSigningKeyStoreError::persistenceFailure(status);
    if (!data) throw TrustedSigningKeyStoreError::persistenceFailure(0);
    TrustedSigningKey key(keyID, std::move(*data));
    TrustedSigningKeyPolicy::validate(key);
    return key;
}

void KeychainTrustedSigningKeyStore::trust(const TrustedSigningKey& key, bool replacingExisting) {
    TrustedSigningKeyPolicy::validate(key);
    std::lock_guard lock(mutex_);
    auto current = lookUp(key.keyID);
    if (current) {
        if (current->publicKey == key.publicKey) return;
        if (!replacingExisting) throw TrustedSigningKeyStoreError::keyIDConflict(key.keyID);
        std::int32_t status = keychain_.update(service_, key.keyID, key.publicKey);
        if (status != KeychainStatus::success) {
            throw TrustedSigningKeyStoreError::persistenceFailure(status);
        }
        return;
    }
    GenericPasswordItem item{
        .service = service_,
        .account = key.keyID,
        .label = itemLabel,
        .accessibility = KeychainAccessibility::afterFirstUnlockThisDeviceOnly,
        .data = key.publicKey,
    };
    std::int32_t status = keychain_.add(item);
    if (status != KeychainStatus::success) throw TrustedSigningKeyStoreError::persistenceFailure(status);
}

void KeychainTrustedSigningKeyStore::remove(const std::string& keyID) {
    if (!TrustedSigningKeyPolicy::isValidKeyID(keyID)) {
        throw TrustedSigningKeyStoreError::invalidKeyID();
    }
    std::lock_guard lock(mutex_);
    std::int32_t status = keychain_.remove(service_, keyID);
    if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound) {
        throw TrustedSigningKeyStoreError::persistenceFailure(status);
    }
}

}  // namespace karvel
