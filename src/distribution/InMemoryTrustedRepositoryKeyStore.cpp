/*
 * Instantiates the in-memory key store for repository keys here, once.
 */
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"

namespace karvel {

template class InMemoryTrustedKeyStore<TrustedRepositoryKeyKind>;

}  // namespace karvel
