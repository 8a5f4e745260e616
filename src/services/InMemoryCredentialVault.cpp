/*
 * Keeps secrets in a map from random UUID handles to entries that record the storing source. Every
 * method holds the mutex for its whole body, and a handle is answered only for the source that
 * stored it.
 */
#include "services/InMemoryCredentialVault.h"

#include "contract/SourceError.h"

namespace karvel {

CredentialHandle InMemoryCredentialVault::store(const Bytes& secret, const std::string& sourceID,
                                                const std::string&) {
    std::lock_guard lock(mutex_);
    // The label is ignored, and the random handle is the only key that keeps entries apart.
    CredentialHandle handle{randomUUIDString(*random_)};
    entries_[handle] = Entry{sourceID, secret};
    return handle;
}

std::optional<Bytes> InMemoryCredentialVault::secret(const CredentialHandle& handle, const std::string& sourceID) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(handle);
    if (found == entries_.end()) return std::nullopt;
    if (found->second.sourceID != sourceID) throw SourceError::unauthorized();
    return found->second.secret;
}

void InMemoryCredentialVault::remove(const CredentialHandle& handle, const std::string& sourceID) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(handle);
    if (found == entries_.end() || found->second.sourceID != sourceID) throw SourceError::unauthorized();
    entries_.erase(found);
}

}  // namespace karvel
