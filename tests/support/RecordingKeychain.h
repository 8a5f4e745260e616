#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Keychain.h"

namespace karvel::testing {

/// A keychain that records its calls ("add", "update", "copy", "delete") and
/// can be told to answer with a status instead of its in-memory items.
class RecordingKeychain final : public GenericPasswordKeychain {
public:
    InMemoryGenericPasswordKeychain items;
    std::vector<std::string> calls;
    std::optional<std::int32_t> forcedStatus;
    std::optional<std::int32_t> writeStatus;  // answers add and update only
    bool successWithoutData = false;

    std::int32_t add(const GenericPasswordItem& item) override {
        calls.push_back("add");
        if (writeStatus) return *writeStatus;
        return forcedStatus ? *forcedStatus : items.add(item);
    }
    std::int32_t update(const std::string& service, const std::string& account,
                        const std::string& data) override {
        calls.push_back("update");
        if (writeStatus) return *writeStatus;
        return forcedStatus ? *forcedStatus : items.update(service, account, data);
    }
    std::int32_t copyMatching(const std::string& service, const std::string& account,
                              std::optional<std::string>& data) override {
        calls.push_back("copy");
        if (successWithoutData) {
            data.reset();
            return 0;
        }
        return forcedStatus ? *forcedStatus : items.copyMatching(service, account, data);
    }
    std::int32_t remove(const std::string& service, const std::string& account) override {
        calls.push_back("delete");
        return forcedStatus ? *forcedStatus : items.remove(service, account);
    }
};

}  // namespace karvel::testing
