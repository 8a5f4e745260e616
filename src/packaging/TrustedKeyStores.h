#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Keychain.h"

namespace karvel {

// The two trusted-key stores, written once for publisher keys and repository
// keys: both kinds obey the same rules and differ only in their types and in
// the label of their keychain items. A `Kind` names
//
//     Key       a record of `keyID` and `publicKey`
//     Managing  the store interface the store implements
//     Policy    `isValidKeyID(text)` and `validate(key)`
//     Error     `keyIDConflict(id)`, `persistenceFailure(status)`, `invalidKeyID()`
//     keychainItemLabel
//
// Each store serialises its callers; no call changes anything when it fails.

/// Keys held in memory; the callers hand in the one or two keys of one task.
template <class Kind>
class InMemoryTrustedKeyStore : public Kind::Managing {
public:
    using Key = typename Kind::Key;

    /// The keys are filed by identifier unchecked; of two under one identifier the first stays.
    explicit InMemoryTrustedKeyStore(const std::vector<Key>& keys = {}) {
        for (const auto& key : keys) keys_.try_emplace(key.keyID, key);
    }

    /// Never throws; the identifier's form is not tested.
    std::optional<Key> key(const std::string& keyID) override {
        std::lock_guard lock(mutex_);
        auto found = keys_.find(keyID);
        if (found == keys_.end()) return std::nullopt;
        return found->second;
    }

    void trust(const Key& key, bool replacingExisting) override {
        Kind::Policy::validate(key);
        std::lock_guard lock(mutex_);
        auto found = keys_.find(key.keyID);
        if (found != keys_.end() && found->second.publicKey != key.publicKey && !replacingExisting) {
            throw Kind::Error::keyIDConflict(key.keyID);
        }
        keys_.insert_or_assign(key.keyID, key);
    }

    /// Never throws; removing an absent key is no fault.
    void remove(const std::string& keyID) override {
        std::lock_guard lock(mutex_);
        keys_.erase(keyID);
    }

private:
    std::mutex mutex_;
    std::map<std::string, Key> keys_;
};

/// Keys kept as generic-password items of a keychain: account = key identifier,
/// data = the 32 raw public-key bytes, all under one service name. It keeps no
/// copy; every call asks the keychain.
template <class Kind>
class KeychainTrustedKeyStore : public Kind::Managing {
public:
    using Key = typename Kind::Key;

    /// `keychain` must outlive the store.
    KeychainTrustedKeyStore(std::string service, GenericPasswordKeychain& keychain)
        : service_(std::move(service)), keychain_(keychain) {}

    const std::string& service() const noexcept { return service_; }

    /// A stored blob that is no key is `invalidPublicKey`.
    std::optional<Key> key(const std::string& keyID) override {
        std::lock_guard lock(mutex_);
        return lookUp(keyID);
    }

    /// Writes at most once per call, and nothing when the same key is stored.
    void trust(const Key& key, bool replacingExisting) override {
        Kind::Policy::validate(key);
        // Held across the look-up and the write, so two callers never interleave them.
        std::lock_guard lock(mutex_);
        if (auto current = lookUp(key.keyID)) {
            if (current->publicKey == key.publicKey) return;
            if (!replacingExisting) throw Kind::Error::keyIDConflict(key.keyID);
            check(keychain_.update(service_, key.keyID, key.publicKey));
            return;
        }
        check(keychain_.add(GenericPasswordItem{
            .service = service_,
            .account = key.keyID,
            .label = std::string(Kind::keychainItemLabel),
            .accessibility = KeychainAccessibility::afterFirstUnlockThisDeviceOnly,
            .data = key.publicKey,
        }));
    }

    /// Removing an absent key is no fault; a damaged item is removed all the same.
    void remove(const std::string& keyID) override {
        requireValidKeyID(keyID);
        std::lock_guard lock(mutex_);
        std::int32_t status = keychain_.remove(service_, keyID);
        if (status != KeychainStatus::itemNotFound) check(status);
    }

private:
    // The identifier becomes the item's account, so it is checked before the keychain sees it.
    static void requireValidKeyID(const std::string& keyID) {
        if (!Kind::Policy::isValidKeyID(keyID)) throw Kind::Error::invalidKeyID();
    }

    static void check(std::int32_t status) {
        if (status != KeychainStatus::success) throw Kind::Error::persistenceFailure(status);
    }

    std::optional<Key> lookUp(const std::string& keyID) {
        requireValidKeyID(keyID);
        std::optional<std::string> data;
        std::int32_t status = keychain_.copyMatching(service_, keyID, data);
        if (status == KeychainStatus::itemNotFound) return std::nullopt;
        check(status);
        // A success that yields no byte blob is a keychain fault of its own.
        if (!data) throw Kind::Error::persistenceFailure(KeychainStatus::success);
        Key key(keyID, std::move(*data));
        Kind::Policy::validate(key);
        return key;
    }

    std::string service_;
    GenericPasswordKeychain& keychain_;
    std::mutex mutex_;
};

}  // namespace karvel
