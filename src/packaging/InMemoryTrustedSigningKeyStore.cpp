/*
 * Instantiates the in-memory key store template for signing keys, once, here.
 */
#include "packaging/InMemoryTrustedSigningKeyStore.h"

namespace karvel {

template class InMemoryTrustedKeyStore<TrustedSigningKeyKind>;

}  // namespace karvel
