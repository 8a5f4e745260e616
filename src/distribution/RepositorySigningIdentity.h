#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// Who signed a repository index, and how.
struct RepositorySigningIdentity {
    /// The repository key's identifier.
    std::string keyID;
    /// Always "Ed25519" when written by the signer.
    std::string algorithm;
    /// Standard Base64 of the 64-byte signature over the transcript.
    std::string signature;

    bool operator==(const RepositorySigningIdentity& other) const;

    static RepositorySigningIdentity fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
