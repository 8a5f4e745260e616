#include "contract/AuthenticationResult.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool AuthenticationResult::operator==(const AuthenticationResult& other) const {
    return recordcoding::sameText(sessionID, other.sessionID) && expiresAt == other.expiresAt;
}

AuthenticationResult AuthenticationResult::fromJSON(const JSONField& field, DateCoding dates) {
    AuthenticationResult result;
    result.sessionID = field["sessionID"].string();
    if (auto expiresAt = field.optional("expiresAt")) result.expiresAt = expiresAt->date(dates);
    return result;
}

JSONValue AuthenticationResult::toJSON(DateCoding dates) const {
    JSONValue object = JSONValue::object({{"sessionID", sessionID}});
    if (expiresAt) object.set("expiresAt", encodeDate(*expiresAt, dates));
    return object;
}

}  // namespace karvel
