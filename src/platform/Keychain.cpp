/*
 * Implements the generic-password keychain calls over a map keyed by the (service, account) pair.
 * Each call holds the one mutex for its whole body. Results are the keychain status codes, so
 * callers can treat this and a system keychain alike.
 */
#include "platform/Keychain.h"

namespace karvel {

std::int32_t InMemoryGenericPasswordKeychain::add(const GenericPasswordItem& item) {
    std::lock_guard lock(mutex_);
    // try_emplace leaves an existing item untouched, so a duplicate add changes nothing.
    auto [position, inserted] = items_.try_emplace({item.service, item.account}, item);
    return inserted ? KeychainStatus::success : KeychainStatus::duplicateItem;
}

std::int32_t InMemoryGenericPasswordKeychain::update(const std::string& service,
                                                     const std::string& account,
                                                     const std::string& data) {
    std::lock_guard lock(mutex_);
    auto found = items_.find({service, account});
    if (found == items_.end()) return KeychainStatus::itemNotFound;
    // Only data changes; the label and accessibility stay as they were added.
    found->second.data = data;
    return KeychainStatus::success;
}

std::int32_t InMemoryGenericPasswordKeychain::copyMatching(const std::string& service,
                                                           const std::string& account,
                                                           std::optional<std::string>& data) {
    std::lock_guard lock(mutex_);
    auto found = items_.find({service, account});
    if (found == items_.end()) {
        // Clears data on a miss, so a value from an earlier call never survives.
        data.reset();
        return KeychainStatus::itemNotFound;
    }
    data = found->second.data;
    return KeychainStatus::success;
}

std::int32_t InMemoryGenericPasswordKeychain::remove(const std::string& service,
                                                     const std::string& account) {
    std::lock_guard lock(mutex_);
    return items_.erase({service, account}) ? KeychainStatus::success
                                            : KeychainStatus::itemNotFound;
}

std::optional<GenericPasswordItem> InMemoryGenericPasswordKeychain::item(
    const std::string& service, const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto found = items_.find({service, account});
    if (found == items_.end()) return std::nullopt;
    // Returns a copy taken under the lock.
    return found->second;
}

}  // namespace karvel
