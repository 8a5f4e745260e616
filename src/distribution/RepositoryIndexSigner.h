#pragma once

#include <string>
#include <string_view>

#include "distribution/SignedRepositoryIndexEnvelope.h"
#include "platform/Crypto.h"

namespace karvel {

/// Wraps index bytes into a signed envelope with a repository's Ed25519 key.
/// Holds no state.
class RepositoryIndexSigner {
public:
    /// The only signature algorithm of envelopes.
    static constexpr std::string_view algorithm = "Ed25519";

    /// The 32-byte raw public key of a 32-byte raw private key (the RFC 8032
    /// seed). Throws RepositorySignatureError `invalidPrivateKey` for other lengths.
    Bytes publicKey(std::string_view privateKey) const;

    /// An envelope of version 1 over exactly `indexData`, which is neither read
    /// nor re-encoded. Throws RepositorySignatureError `invalidRepositoryID`,
    /// `invalidKeyID` or `invalidPrivateKey`, checked in that order.
    SignedRepositoryIndexEnvelope sign(Bytes indexData, const std::string& repositoryID,
                                       const std::string& keyID, std::string_view privateKey) const;
};

}  // namespace karvel
