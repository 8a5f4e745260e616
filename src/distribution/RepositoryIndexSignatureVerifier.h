#pragma once

#include <cstdint>
#include <string>

#include "distribution/SignedRepositoryIndexEnvelope.h"
#include "distribution/TrustedRepositoryKeyProviding.h"
#include "platform/Crypto.h"

namespace karvel {

/// Decides whether a signed index comes from the repository the caller expects,
/// signed by the key a store trusts, and hands back its payload.
class RepositoryIndexSignatureVerifier {
public:
    /// `keyStore` must outlive the verifier.
    explicit RepositoryIndexSignatureVerifier(TrustedRepositoryKeyProviding& keyStore)
        : keyStore_(&keyStore) {}

    TrustedRepositoryKeyProviding& keyStore() const noexcept { return *keyStore_; }

    /// The payload bytes, unparsed, when every check passes; otherwise throws the
    /// RepositorySignatureError of the first failed check, in a fixed order. The
    /// size is checked before any hashing, and the store is asked once, only
    /// after every check of the envelope's own fields has passed.
    Bytes verify(const SignedRepositoryIndexEnvelope& envelope, const std::string& repositoryID,
                 const std::string& requiredKeyID, std::int64_t maximumPayloadBytes) const;

private:
    TrustedRepositoryKeyProviding* keyStore_;
};

}  // namespace karvel
