#pragma once

#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "distribution/TrustedRepositoryKeyProviding.h"
#include "distribution/TrustedRepositoryKeyStoreError.h"
#include "packaging/TrustedKeyStores.h"

namespace karvel {

/// Trusted repository keys kept in a keychain, one generic-password item per key.
class KeychainTrustedRepositoryKeyStore final
    : public KeychainTrustedKeyStore<TrustedRepositoryKeyKind> {
public:
    static constexpr const char* itemLabel = TrustedRepositoryKeyKind::keychainItemLabel;

    using KeychainTrustedKeyStore::KeychainTrustedKeyStore;
};

extern template class KeychainTrustedKeyStore<TrustedRepositoryKeyKind>;

}  // namespace karvel
