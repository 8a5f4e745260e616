#include "contract/NetworkResponse.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool NetworkResponse::operator==(const NetworkResponse& other) const {
    return statusCode == other.statusCode && recordcoding::sameTextMap(headers, other.headers) &&
           body == other.body && finalURL == other.finalURL;
}

NetworkResponse NetworkResponse::fromJSON(const JSONField& field) {
    auto statusCode = field["statusCode"].integer();
    auto headers = recordcoding::decodeTextMap(field["headers"]);
    auto body = recordcoding::decodeBase64(field["body"]);
    auto finalURL = recordcoding::decodeURL(field["finalURL"]);
    return {statusCode, std::move(headers), std::move(body), std::move(finalURL)};
}

JSONValue NetworkResponse::toJSON() const {
    return JSONValue::object({{"statusCode", statusCode},
                              {"headers", recordcoding::encodeTextMap(headers)},
                              {"body", base64Encode(body)},
                              {"finalURL", finalURL.text()}});
}

}  // namespace karvel
