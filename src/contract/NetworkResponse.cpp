/*
 * Compares network responses and converts them to and from JSON. Equality checks all four fields,
 * comparing headers through sameTextMap, and the body travels as Base64 text.
 */
#include "contract/NetworkResponse.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

bool NetworkResponse::operator==(const NetworkResponse& other) const {
    return statusCode == other.statusCode && sameTextMap(headers, other.headers) &&
           body == other.body && finalURL == other.finalURL;
}

NetworkResponse NetworkResponse::fromJSON(const JSONField& field) {
    auto statusCode = field["statusCode"].integer();
    auto headers = field["headers"].textMap();
    // Reads the same four field names that toJSON writes, decoding the body from Base64 and the
    // final address as a URL.
    auto body = field["body"].base64();
    auto finalURL = field["finalURL"].url();
    return {statusCode, std::move(headers), std::move(body), std::move(finalURL)};
}

JSONValue NetworkResponse::toJSON() const {
    return JSONValue::object({{"statusCode", statusCode},
                              {"headers", encodeTextMap(headers)},
                              {"body", base64Encode(body)},
                              {"finalURL", finalURL.text()}});
}

}  // namespace karvel
