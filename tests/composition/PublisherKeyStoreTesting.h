#pragma once

#include <optional>
#include <string>
#include <vector>

#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/TrustedSigningKeyStoreError.h"
#include "platform/Crypto.h"

namespace karvel::testing {

/// The RFC 8032 test-1 and test-2 public keys.
inline Bytes publisherKey1() { return *base64Decode("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="); }
inline Bytes publisherKey2() { return *base64Decode("PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw="); }

/// A publisher key store in memory that records every call as "key k1",
/// "trust k1" or "remove k1", and can fail the n-th removal (1-based) once.
class RecordingPublisherKeyStore final : public TrustedSigningKeyManaging {
public:
    explicit RecordingPublisherKeyStore(std::vector<TrustedSigningKey> keys = {}) : store_(std::move(keys)) {}

    std::vector<std::string> calls;
    std::optional<int> failingRemoval;
    /// Trusting a key of this identifier fails as a conflict, as when another
    /// caller filed a different key between lookup and trust.
    std::optional<std::string> conflictOnTrust;
    int removals = 0;

    std::optional<TrustedSigningKey> key(const std::string& keyID) override {
        calls.push_back("key " + keyID);
        return store_.key(keyID);
    }
    void trust(const TrustedSigningKey& key, bool replacingExisting) override {
        calls.push_back("trust " + key.keyID);
        if (conflictOnTrust == key.keyID) throw TrustedSigningKeyStoreError::keyIDConflict(key.keyID);
        store_.trust(key, replacingExisting);
    }
    void remove(const std::string& keyID) override {
        calls.push_back("remove " + keyID);
        if (++removals == failingRemoval) throw TrustedSigningKeyStoreError::persistenceFailure(-1);
        store_.remove(keyID);
    }

    /// What the store holds, without recording a call.
    std::optional<TrustedSigningKey> held(const std::string& keyID) { return store_.key(keyID); }

private:
    InMemoryTrustedSigningKeyStore store_;
};

}  // namespace karvel::testing
