#pragma once

#include "contract/SourceCachePolicy.h"

namespace karvel {

/// The settings a transport sends every request with. The transport overrides the
/// cookie, credential and cache settings whatever it is given.
struct URLSessionConfiguration {
    enum class CookieAcceptPolicy { always, never, onlyFromMainDocumentDomain };

    CookieAcceptPolicy httpCookieAcceptPolicy = CookieAcceptPolicy::onlyFromMainDocumentDomain;
    /// Whether stored cookies are added to requests.
    bool httpShouldSetCookies = true;
    /// Whether credentials are kept and offered.
    bool usesCredentialStorage = true;
    SourceCachePolicy requestCachePolicy = SourceCachePolicy::useProtocolCachePolicy;

    /// A configuration that keeps nothing on disk.
    static URLSessionConfiguration ephemeral() { return {}; }

    bool operator==(const URLSessionConfiguration&) const = default;
};

}  // namespace karvel
