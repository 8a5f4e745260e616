#pragma once

#include <optional>
#include <string>

#include "distribution/TrustedRepositoryKey.h"

namespace karvel {

class TrustedRepositoryKeyPolicy;
class TrustedRepositoryKeyStoreError;

/// Serves the trusted repository key filed under a key identifier.
class TrustedRepositoryKeyProviding {
public:
    virtual ~TrustedRepositoryKeyProviding() = default;
    /// The trusted key, or nullopt when none is filed under the identifier.
    virtual std::optional<TrustedRepositoryKey> key(const std::string& keyID) = 0;
};

/// A repository key store that can also add and revoke trusted keys.
class TrustedRepositoryKeyManaging : public TrustedRepositoryKeyProviding {
public:
    /// Files a key under its identifier; other bytes already filed there are a
    /// `keyIDConflict` unless `replacingExisting`.
    virtual void trust(const TrustedRepositoryKey& key, bool replacingExisting) = 0;
    virtual void remove(const std::string& keyID) = 0;
};

/// The types of repository keys, for the shared store templates (packaging/TrustedKeyStores.h).
struct TrustedRepositoryKeyKind {
    using Key = TrustedRepositoryKey;
    using Managing = TrustedRepositoryKeyManaging;
    using Policy = TrustedRepositoryKeyPolicy;
    using Error = TrustedRepositoryKeyStoreError;
    static constexpr const char* keychainItemLabel = "Trusted manga source repository key";
};

}  // namespace karvel
