/*
 * Instantiates the keychain key store for repository keys here, once.
 */
#include "distribution/KeychainTrustedRepositoryKeyStore.h"

namespace karvel {

template class KeychainTrustedKeyStore<TrustedRepositoryKeyKind>;

}  // namespace karvel
