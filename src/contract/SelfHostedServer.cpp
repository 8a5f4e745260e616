/*
 * Implements the self-hosted server record: both checks lower-case parts of the stored URL, and
 * JSON reads and writes a single "baseURL" member as URL text.
 */
#include "contract/SelfHostedServer.h"

#include "platform/JSONDecoding.h"
#include "platform/Text.h"

namespace karvel {

std::string SelfHostedServer::host() const {
    const auto& host = baseURL.host();
    // A URL without a host gives an empty string rather than failing.
    return host ? text::lowercase(*host) : std::string();
}

bool SelfHostedServer::isCleartext() const { return text::lowercase(baseURL.scheme()) == "http"; }

SelfHostedServer SelfHostedServer::fromJSON(const JSONField& field) {
    return SelfHostedServer{field["baseURL"].url()};
}

JSONValue SelfHostedServer::toJSON() const {
    return JSONValue::object({{"baseURL", JSONValue(baseURL.text())}});
}

}  // namespace karvel
