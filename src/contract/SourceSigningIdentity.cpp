#include "contract/SourceSigningIdentity.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool SourceSigningIdentity::operator==(const SourceSigningIdentity& other) const {
    return recordcoding::sameText(keyID, other.keyID) &&
           recordcoding::sameText(algorithm, other.algorithm) &&
           recordcoding::sameText(signature, other.signature);
}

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
