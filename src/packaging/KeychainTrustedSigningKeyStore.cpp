/*
 * Instantiates the keychain key store template for signing keys, once, here.
 */
#include "packaging/KeychainTrustedSigningKeyStore.h"

namespace karvel {

template class KeychainTrustedKeyStore<TrustedSigningKeyKind>;

}  // namespace karvel
