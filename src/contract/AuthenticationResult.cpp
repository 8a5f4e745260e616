/*
 * Compares authentication results and converts them to and from JSON. The session identifier is
 * always read and written, while the expiry is read and written only when present, using the
 * caller's date coding in both directions.
 */
#include "contract/AuthenticationResult.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

bool AuthenticationResult::operator==(const AuthenticationResult& other) const {
    return sameText(sessionID, other.sessionID) && expiresAt == other.expiresAt;
}

AuthenticationResult AuthenticationResult::fromJSON(const JSONField& field, DateCoding dates) {
    AuthenticationResult result;
    result.sessionID = field["sessionID"].string();
    // An absent expiry leaves the field as nullopt instead of failing the decode.
    if (auto expiresAt = field.optional("expiresAt")) result.expiresAt = expiresAt->date(dates);
    return result;
}

JSONValue AuthenticationResult::toJSON(DateCoding dates) const {
    JSONObjectBuilder object({{"sessionID", sessionID}});
    if (expiresAt) object.set("expiresAt", encodeDate(*expiresAt, dates));
    return std::move(object).build();
}

}  // namespace karvel
