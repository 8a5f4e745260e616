/*
 * Reads, writes and compares the three text fields of a signing identity, each stored under its
 * own name in a JSON object.
 */
#include "distribution/RepositorySigningIdentity.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool RepositorySigningIdentity::operator==(const RepositorySigningIdentity& other) const {
    return sameText(keyID, other.keyID) && sameText(algorithm, other.algorithm) &&
           sameText(signature, other.signature);
}

// Each field is read as a string, and a missing or wrongly typed field surfaces as whatever error
// JSONField raises. The values themselves are not validated here.
RepositorySigningIdentity RepositorySigningIdentity::fromJSON(const JSONField& field) {
    RepositorySigningIdentity identity;
    identity.keyID = field["keyID"].string();
    identity.algorithm = field["algorithm"].string();
    identity.signature = field["signature"].string();
    return identity;
}

// The object keys match the names fromJSON reads, so an identity written here reads back field for
// field.
JSONValue RepositorySigningIdentity::toJSON() const {
    return JSONValue::object({
        {"keyID", JSONValue(keyID)},
        {"algorithm", JSONValue(algorithm)},
        {"signature", JSONValue(signature)},
    });
}

}  // namespace karvel
