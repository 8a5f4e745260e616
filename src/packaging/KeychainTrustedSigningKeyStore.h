#pragma once

#include "packaging/TrustedKeyStores.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "packaging/TrustedSigningKeyProviding.h"
#include "packaging/TrustedSigningKeyStoreError.h"

namespace karvel {

/// Trusted publisher keys kept in a keychain, one generic-password item per key.
class KeychainTrustedSigningKeyStore final : public KeychainTrustedKeyStore<TrustedSigningKeyKind> {
public:
    static constexpr const char* itemLabel = TrustedSigningKeyKind::keychainItemLabel;

    using KeychainTrustedKeyStore::KeychainTrustedKeyStore;
};

extern template class KeychainTrustedKeyStore<TrustedSigningKeyKind>;

}  // namespace karvel
