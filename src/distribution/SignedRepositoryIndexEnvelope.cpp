/*
 * Maps an envelope to and from a JSON object of four keys, with the payload as Base64 text and the
 * signing identity nested inside. It writes the envelope out as pretty JSON.
 */
#include "distribution/SignedRepositoryIndexEnvelope.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"
#include "platform/JSONWriter.h"

namespace karvel {

// The payload is compared byte for byte, the texts through sameText.
bool SignedRepositoryIndexEnvelope::operator==(const SignedRepositoryIndexEnvelope& other) const {
    return envelopeVersion == other.envelopeVersion &&
           sameText(repositoryID, other.repositoryID) && payload == other.payload &&
           signingIdentity == other.signingIdentity;
}

SignedRepositoryIndexEnvelope SignedRepositoryIndexEnvelope::fromJSON(const JSONField& field) {
    SignedRepositoryIndexEnvelope envelope;
    // Any integer is accepted here; rejecting versions other than 1 is left to the verifier.
    envelope.envelopeVersion = field["envelopeVersion"].integer();
    envelope.repositoryID = field["repositoryID"].string();
    // Base64 decoding gives back the exact signed bytes; the payload is never parsed as an index
    // here.
    envelope.payload = field["payload"].base64();
    envelope.signingIdentity = RepositorySigningIdentity::fromJSON(field["signingIdentity"]);
    return envelope;
}

JSONValue SignedRepositoryIndexEnvelope::toJSON() const {
    return JSONValue::object({
        {"envelopeVersion", JSONValue(envelopeVersion)},
        {"repositoryID", JSONValue(repositoryID)},
        {"payload", JSONValue(base64Encode(payload))},
        {"signingIdentity", signingIdentity.toJSON()},
    });
}

std::string SignedRepositoryIndexEnvelope::encoded() const { return writePrettyJSON(toJSON()); }

}  // namespace karvel
