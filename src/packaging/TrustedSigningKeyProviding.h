#pragma once

#include <optional>
#include <string>

#include "packaging/TrustedSigningKey.h"

namespace karvel {

class TrustedSigningKeyPolicy;
class TrustedSigningKeyStoreError;

/// Serves the trusted key filed under a key identifier.
class TrustedSigningKeyProviding {
public:
    virtual ~TrustedSigningKeyProviding() = default;
    /// The trusted key, or nullopt when none is filed under the identifier.
    virtual std::optional<TrustedSigningKey> key(const std::string& keyID) = 0;
};

/// A key store that can also add and revoke trusted keys.
class TrustedSigningKeyManaging : public TrustedSigningKeyProviding {
public:
    /// Files a key under its identifier; another key already filed there is a
    /// `keyIDConflict` unless `replacingExisting`.
    virtual void trust(const TrustedSigningKey& key, bool replacingExisting) = 0;
    virtual void remove(const std::string& keyID) = 0;
};

/// The types of publisher keys, for the shared store templates (TrustedKeyStores.h).
struct TrustedSigningKeyKind {
    using Key = TrustedSigningKey;
    using Managing = TrustedSigningKeyManaging;
    using Policy = TrustedSigningKeyPolicy;
    using Error = TrustedSigningKeyStoreError;
    static constexpr const char* keychainItemLabel = "Trusted manga source publisher key";
};

}  // namespace karvel
