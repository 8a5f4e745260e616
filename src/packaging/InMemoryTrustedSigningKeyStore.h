#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "packaging/TrustedSigningKeyProviding.h"

namespace karvel {

/// Trusted keys held in memory, for callers that were handed the one publisher key.
class InMemoryTrustedSigningKeyStore final : public TrustedSigningKeyManaging {
public:
    /// The keys are filed by identifier unchecked; of two under one identifier the first stays.
    explicit InMemoryTrustedSigningKeyStore(const std::vector<TrustedSigningKey>& keys = {});

    /// Never throws; the identifier's form is not tested.
    std::optional<TrustedSigningKey> key(const std::string& keyID) override;
    void trust(const TrustedSigningKey& key, bool replacingExisting) override;
    void remove(const std::string& keyID) override;

private:
    std::mutex mutex_;
    std::map<std::string, TrustedSigningKey> keys_;
};

}  // namespace karvel
