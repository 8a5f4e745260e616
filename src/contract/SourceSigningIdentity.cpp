/*
 * Reads, writes and compares the manifest's signing identity. All three keys are read as strings
 * with no fallback and are written back in the order keyID, algorithm, signature.
 */
#include "contract/SourceSigningIdentity.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool SourceSigningIdentity::operator==(const SourceSigningIdentity& other) const {
    return sameText(keyID, other.keyID) &&
           sameText(algorithm, other.algorithm) &&
           sameText(signature, other.signature);
}

// The texts are not checked here: an empty algorithm or signature decodes like any other string.
SourceSigningIdentity SourceSigningIdentity::fromJSON(const JSONField& field) {
    SourceSigningIdentity identity;
    identity.keyID = field["keyID"].string();
    identity.algorithm = field["algorithm"].string();
    identity.signature = field["signature"].string();
    return identity;
}

JSONValue SourceSigningIdentity::toJSON() const {
    return JSONValue::object({
        {"keyID", JSONValue(keyID)},
        {"algorithm", JSONValue(algorithm)},
        {"signature", JSONValue(signature)},
    });
}

}  // namespace karvel
