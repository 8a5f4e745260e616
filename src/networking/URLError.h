#pragma once

#include <string>
#include <string_view>

#include "platform/Error.h"

namespace karvel {

/// A transfer that failed on the wire, classed the way the network service decides
/// between retrying, `timeout`, `networkUnavailable` and `unknown`.
class URLError : public Error {
public:
    enum class Code {
        timedOut,
        notConnectedToInternet,
        networkConnectionLost,
        cannotFindHost,
        cannotConnectToHost,
        cancelled,
        other,
    };

    URLError(Code code, std::string details) : code_(code), details_(std::move(details)) {}

    Code code() const noexcept { return code_; }
    /// A readable account of the failure: "cancelled", "too many redirects", or the
    /// HTTP library's own text.
    std::string description() const override { return details_; }

private:
    Code code_;
    std::string details_;
};

/// The class of a libcurl result code (a `CURLcode`, passed as its number so that
/// callers need no libcurl header).
URLError::Code urlErrorCode(int curlResult) noexcept;

}  // namespace karvel
