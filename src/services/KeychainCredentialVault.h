#pragma once

#include <string>

#include "platform/Keychain.h"
#include "services/SecureCredentialVault.h"

namespace karvel {

/// A vault that keeps each secret as a generic-password item filed under its
/// service and the account "<source id>:<handle>", so a lookup in another
/// source's name finds nothing. Holds no state of its own.
class KeychainCredentialVault final : public SecureCredentialVault {
public:
    /// The keychain and randomness must outlive the vault. The service is the
    /// host's choice; there is no default.
    KeychainCredentialVault(std::string service, GenericPasswordKeychain& keychain,
                            RandomSource& random = systemRandom())
        : service_(std::move(service)), keychain_(&keychain), random_(&random) {}

    const std::string& service() const noexcept { return service_; }

    /// `unknown("Credential storage failed")` unless the item is added.
    CredentialHandle store(const Bytes& secret, const std::string& sourceID, const std::string& label) override;
    /// Nothing when no item matches; `unknown("Credential lookup failed")` otherwise.
    std::optional<Bytes> secret(const CredentialHandle& handle, const std::string& sourceID) override;
    /// A missing item is no error; `unknown("Credential removal failed")` otherwise.
    void remove(const CredentialHandle& handle, const std::string& sourceID) override;

private:
    std::string service_;
    GenericPasswordKeychain* keychain_;
    RandomSource* random_;
};

}  // namespace karvel
