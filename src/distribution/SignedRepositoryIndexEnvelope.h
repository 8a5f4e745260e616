#pragma once

#include <cstdint>
#include <string>

#include "distribution/RepositorySigningIdentity.h"
#include "platform/Crypto.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A repository index as published: the index bytes, carried opaque, with the
/// repository that signed them and the signature. Only the payload bytes and
/// the field values are signed, so the file's layout may change freely.
struct SignedRepositoryIndexEnvelope {
    /// The format version; the signer writes 1 and the verifier accepts only 1.
    std::int64_t envelopeVersion = 1;
    std::string repositoryID;
    /// The index document exactly as signed; never re-encoded.
    Bytes payload;
    RepositorySigningIdentity signingIdentity;

    bool operator==(const SignedRepositoryIndexEnvelope& other) const;

    /// All four keys and the three inner ones are required; "payload" is
    /// standard Base64. Other keys are ignored.
    static SignedRepositoryIndexEnvelope fromJSON(const JSONField& field);
    JSONValue toJSON() const;
    /// The bytes of an envelope file: pretty, keys sorted, "/" as is, no final line feed.
    std::string encoded() const;
};

}  // namespace karvel
