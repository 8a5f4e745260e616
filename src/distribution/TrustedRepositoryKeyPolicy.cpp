#include "distribution/TrustedRepositoryKeyPolicy.h"

#include "platform/Crypto.h"

namespace karvel {

std::string TrustedRepositoryKeyPolicy::fingerprint(const TrustedRepositoryKey& key) {
    return sha256Hex(key.publicKey);
}

}  // namespace karvel
