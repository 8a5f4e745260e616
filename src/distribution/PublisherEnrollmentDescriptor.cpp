/*
 * Maps a publisher descriptor to and from its four JSON keys, with the public key carried as
 * standard Base64 text.
 */
#include "distribution/PublisherEnrollmentDescriptor.h"

namespace karvel {

PublisherEnrollmentDescriptor PublisherEnrollmentDescriptor::fromJSON(const JSONField& field) {
    PublisherEnrollmentDescriptor descriptor;
    descriptor.schemaVersion = field["schemaVersion"].integer();
    descriptor.keyID = field["keyID"].string();
    // A value that is not valid Base64 throws here; the codec reports it as invalidDescriptor.
    descriptor.publicKey = field["publicKey"].base64();
    descriptor.developerName = field["developerName"].string();
    return descriptor;
}

JSONValue PublisherEnrollmentDescriptor::toJSON() const {
    return JSONValue::object({
        {"schemaVersion", JSONValue(schemaVersion)},
        {"keyID", JSONValue(keyID)},
        {"publicKey", JSONValue(base64Encode(publicKey))},
        {"developerName", JSONValue(developerName)},
    });
}

}  // namespace karvel
