#pragma once

#include <mutex>
#include <string>

#include "packaging/TrustedSigningKeyProviding.h"
#include "platform/Keychain.h"

namespace karvel {

/// Trusted keys kept as generic-password items of a keychain: account = key
/// identifier, data = the 32 raw public-key bytes, all under one service name.
class KeychainTrustedSigningKeyStore final : public TrustedSigningKeyManaging {
public:
    static constexpr const char* itemLabel = "Trusted manga source publisher key";

    /// `keychain` must outlive the store.
    KeychainTrustedSigningKeyStore(std::string service, GenericPasswordKeychain& keychain);

    const std::string& service() const noexcept { return service_; }

    std::optional<TrustedSigningKey> key(const std::string& keyID) override;
    /// Writes at most once per call.
    void trust(const TrustedSigningKey& key, bool replacingExisting) override;
    void remove(const std::string& keyID) override;

private:
    std::optional<TrustedSigningKey> lookUp(const std::string& keyID);

    std::string service_;
    GenericPasswordKeychain& keychain_;
    std::mutex mutex_;
};

}  // namespace karvel
