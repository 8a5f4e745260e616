#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Crypto.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// What the network service answers for a request: the final response after any
/// followed redirect.
struct NetworkResponse {
    std::int64_t statusCode = 0;
    std::map<std::string, std::string> headers;
    Bytes body;
    URL finalURL;

    bool operator==(const NetworkResponse& other) const;

    static NetworkResponse fromJSON(const JSONField& field);
    /// The body is written as standard Base64.
    JSONValue toJSON() const;
};

}  // namespace karvel
