#pragma once

#include <string>

#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// A server that the user runs for a source.
struct SelfHostedServer {
    URL baseURL;

    /// The host of `baseURL` in lower case; "" when the URL has none.
    std::string host() const;
    /// Whether the scheme, lower-cased, is exactly "http".
    bool isCleartext() const;

    bool operator==(const SelfHostedServer&) const = default;

    static SelfHostedServer fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
