/*
 * Checks a publisher claim against the key identifier rule and a lower-case hex SHA-256 pattern,
 * and converts it to and from a two-field JSON object.
 */
#include "composition/RepositoryPublisherClaim.h"

#include "packaging/TrustedSigningKeyPolicy.h"
#include "platform/Crypto.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool RepositoryPublisherClaim::isValid() const {
    return TrustedSigningKeyPolicy::isValidKeyID(keyID) && isLowerHexSHA256(keyFingerprint);
}

RepositoryPublisherClaim RepositoryPublisherClaim::fromJSON(const JSONField& field) {
    return {field["keyID"].string(), field["keyFingerprint"].string()};
}

JSONValue RepositoryPublisherClaim::toJSON() const {
    // Members are written with keyFingerprint first; fromJSON reads them by name, so their order
    // does not matter.
    return JSONValue::object({{"keyFingerprint", keyFingerprint}, {"keyID", keyID}});
}

}  // namespace karvel
