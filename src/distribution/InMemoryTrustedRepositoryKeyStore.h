#pragma once

#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "distribution/TrustedRepositoryKeyProviding.h"
#include "distribution/TrustedRepositoryKeyStoreError.h"
#include "packaging/TrustedKeyStores.h"

namespace karvel {

/// Trusted repository keys held in memory: the one key a command or an
/// authoring call was handed, or none.
class InMemoryTrustedRepositoryKeyStore final
    : public InMemoryTrustedKeyStore<TrustedRepositoryKeyKind> {
public:
    using InMemoryTrustedKeyStore::InMemoryTrustedKeyStore;
};

extern template class InMemoryTrustedKeyStore<TrustedRepositoryKeyKind>;

}  // namespace karvel
