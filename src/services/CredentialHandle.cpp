/*
 * Reads and writes a credential handle as a JSON object whose single field rawValue holds the
 * handle's text.
 */
#include "services/CredentialHandle.h"

#include "platform/JSONDecoding.h"

namespace karvel {

CredentialHandle CredentialHandle::fromJSON(const JSONField& field) {
    return CredentialHandle{field["rawValue"].string()};
}

JSONValue CredentialHandle::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    object.set("rawValue", rawValue);
    return object;
}

}  // namespace karvel
