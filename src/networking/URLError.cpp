/*
 * Maps a libcurl result number onto the coarse failure classes that URLError carries.
 */
#include "networking/URLError.h"

#include <curl/curl.h>

namespace karvel {

URLError::Code urlErrorCode(int curlResult) noexcept {
    switch (static_cast<CURLcode>(curlResult)) {
    case CURLE_OPERATION_TIMEDOUT: return URLError::Code::timedOut;
    case CURLE_INTERFACE_FAILED: return URLError::Code::notConnectedToInternet;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    // A transfer that started but ended early or empty counts as a lost connection.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return URLError::Code::networkConnectionLost;
    case CURLE_COULDNT_RESOLVE_HOST: return URLError::Code::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return URLError::Code::cannotConnectToHost;
    case CURLE_ABORTED_BY_CALLBACK: return URLError::Code::cancelled;
    // Any code not listed here, including TLS and protocol errors, falls into other.
    default: return URLError::Code::other;
    }
}

}  // namespace karvel
