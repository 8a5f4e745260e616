/*
 * Files each secret as a keychain generic-password item under the vault's service and an account
 * made of the source id and a fresh random handle. The item is readable after first unlock on this
 * device only. Lookups and removals rebuild that account, so another source's id simply matches no
 * item. Keychain statuses become a value, nullopt or SourceError::unknown.
 */
#include "services/KeychainCredentialVault.h"

#include "contract/SourceError.h"

namespace karvel {

namespace {

std::string account(const CredentialHandle& handle, const std::string& sourceID) {
    // For example, source "s" and handle "h" give the account "s:h".
    return sourceID + ":" + handle.rawValue;
}

}  // namespace

CredentialHandle KeychainCredentialVault::store(const Bytes& secret, const std::string& sourceID,
                                                const std::string& label) {
    // The handle is made before the add, and when the add fails it is discarded along with the
    // thrown error.
    CredentialHandle handle{randomUUIDString(*random_)};
    const GenericPasswordItem item{.service = service_,
                                   .account = account(handle, sourceID),
                                   .label = label,
                                   .accessibility = KeychainAccessibility::afterFirstUnlockThisDeviceOnly,
                                   .data = secret};
    if (keychain_->add(item) != KeychainStatus::success) {
        throw SourceError::unknown("Credential storage failed");
    }
    return handle;
}

std::optional<Bytes> KeychainCredentialVault::secret(const CredentialHandle& handle, const std::string& sourceID) {
    std::optional<std::string> data;
    const auto status = keychain_->copyMatching(service_, account(handle, sourceID), data);
    if (status == KeychainStatus::itemNotFound) return std::nullopt;
    // A success that returns no data is treated like any other failure.
    if (status != KeychainStatus::success || !data) throw SourceError::unknown("Credential lookup failed");
    return data;
}

void KeychainCredentialVault::remove(const CredentialHandle& handle, const std::string& sourceID) {
    const auto status = keychain_->remove(service_, account(handle, sourceID));
    if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound) {
        throw SourceError::unknown("Credential removal failed");
    }
}

}  // namespace karvel
