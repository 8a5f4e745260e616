#include "networking/URLSessionTransport.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "networking/BoundedRequestDelegate.h"

namespace karvel {

URLSessionTransport::URLSessionTransport(URLSessionConfiguration configuration)
    : configuration_(std::move(configuration)) {
    configuration_.httpCookieAcceptPolicy = URLSessionConfiguration::CookieAcceptPolicy::never;
    configuration_.httpShouldSetCookies = false;
    configuration_.usesCredentialStorage = false;
    configuration_.requestCachePolicy = SourceCachePolicy::useProtocolCachePolicy;
    // libcurl's global set-up is not thread-safe; do it once, before any transfer.
    // Its TLS layer opens the file named by SSLKEYLOGFILE there and writes every
    // session's keys into it; this tool reads no environment variable, and that one
    // would hand a stranger the means to read its traffic.
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        ::unsetenv("SSLKEYLOGFILE");
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

TransportResponse URLSessionTransport::send(const URLRequest& request, RedirectPolicy redirectPolicy,
                                            const std::set<std::string>& allowedDomains,
                                            std::int64_t maximumResponseBytes, const CancellationToken& cancellation) {
    BoundedRequestDelegate delegate(redirectPolicy, allowedDomains, maximumResponseBytes, testing_);
    return delegate.send(request, cancellation);
}

}  // namespace karvel
