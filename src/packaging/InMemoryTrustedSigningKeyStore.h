#pragma once

#include "packaging/TrustedKeyStores.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "packaging/TrustedSigningKeyProviding.h"
#include "packaging/TrustedSigningKeyStoreError.h"

namespace karvel {

/// Trusted publisher keys held in memory, for callers that were handed the one publisher key.
class InMemoryTrustedSigningKeyStore final : public InMemoryTrustedKeyStore<TrustedSigningKeyKind> {
public:
    using InMemoryTrustedKeyStore::InMemoryTrustedKeyStore;
};

extern template class InMemoryTrustedKeyStore<TrustedSigningKeyKind>;

}  // namespace karvel
