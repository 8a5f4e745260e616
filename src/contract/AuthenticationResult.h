/*
 * Declares the session record an authentication yields: a session identifier and an optional
 * expiry, with equality and JSON conversion whose date coding defaults to reference seconds.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/Date.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The session an authentication yields.
struct AuthenticationResult {
    std::string sessionID;
    std::optional<Date> expiresAt;

    bool operator==(const AuthenticationResult& other) const;

    static AuthenticationResult fromJSON(const JSONField& field,
                                         DateCoding dates = DateCoding::referenceSeconds);
    JSONValue toJSON(DateCoding dates = DateCoding::referenceSeconds) const;
};

}  // namespace karvel
