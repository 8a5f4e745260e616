#pragma once

#include <map>
#include <mutex>

#include "services/SecureCredentialVault.h"

namespace karvel {

/// A vault that forgets everything with the object. A handle of another source
/// is refused as `unauthorized`.
class InMemoryCredentialVault final : public SecureCredentialVault {
public:
    /// The randomness must outlive the vault.
    explicit InMemoryCredentialVault(RandomSource& random = systemRandom()) : random_(&random) {}

    /// Cannot fail; the label is not kept.
    CredentialHandle store(const Bytes& secret, const std::string& sourceID, const std::string& label) override;
    /// Nothing for an unknown handle; `unauthorized` for another source's.
    std::optional<Bytes> secret(const CredentialHandle& handle, const std::string& sourceID) override;
    /// `unauthorized` for an unknown handle or another source's.
    void remove(const CredentialHandle& handle, const std::string& sourceID) override;

private:
    struct Entry {
        std::string sourceID;
        Bytes secret;
    };

    RandomSource* random_;
    std::mutex mutex_;
    std::map<CredentialHandle, Entry> entries_;
};

}  // namespace karvel
