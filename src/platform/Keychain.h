#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace karvel {

/// Status codes of keychain calls, as the system keychain reports them.
namespace KeychainStatus {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t duplicateItem = -25299;
inline constexpr std::int32_t itemNotFound = -25300;
}  // namespace KeychainStatus

/// When a keychain item may be read.
enum class KeychainAccessibility { afterFirstUnlockThisDeviceOnly };

/// One generic-password item; items are found by service and account.
struct GenericPasswordItem {
    std::string service;
    std::string account;
    std::string label;
    KeychainAccessibility accessibility = KeychainAccessibility::afterFirstUnlockThisDeviceOnly;
    std::string data;

    bool operator==(const GenericPasswordItem&) const = default;
};

/// The generic-password part of a keychain: the seam every keychain-backed
/// store goes through. Each call returns a status code, 0 for success.
class GenericPasswordKeychain {
public:
    virtual ~GenericPasswordKeychain() = default;

    /// Adds a new item; an item with the same service and account is `duplicateItem`.
    virtual std::int32_t add(const GenericPasswordItem& item) = 0;
    /// Replaces only the data of the item found by service and account.
    virtual std::int32_t update(const std::string& service, const std::string& account,
                                const std::string& data) = 0;
    /// Looks one item up and returns its data. On success `data` may still be
    /// empty when the keychain gave no byte data.
    virtual std::int32_t copyMatching(const std::string& service, const std::string& account,
                                      std::optional<std::string>& data) = 0;
    /// Deletes the item found by service and account.
    virtual std::int32_t remove(const std::string& service, const std::string& account) = 0;
};

/// A keychain held in memory for the life of the process; no file stands in for it.
class InMemoryGenericPasswordKeychain final : public GenericPasswordKeychain {
public:
    std::int32_t add(const GenericPasswordItem& item) override;
    std::int32_t update(const std::string& service, const std::string& account,
                        const std::string& data) override;
    std::int32_t copyMatching(const std::string& service, const std::string& account,
                              std::optional<std::string>& data) override;
    std::int32_t remove(const std::string& service, const std::string& account) override;

    /// The item filed under service and account, if any.
    std::optional<GenericPasswordItem> item(const std::string& service,
                                            const std::string& account) const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, GenericPasswordItem> items_;
};

}  // namespace karvel
