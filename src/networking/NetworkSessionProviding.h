#pragma once

#include <string>

#include "networking/URLRequest.h"

namespace karvel {

/// Where the network service gets a session's headers and cookies from, and where
/// it records what responses set.
class NetworkSessionProviding {
public:
    virtual ~NetworkSessionProviding() = default;

    /// The request with the session's headers and cookies added.
    virtual URLRequest apply(const std::string& sessionID, const std::string& sourceID, URLRequest request) = 0;
    /// Records the cookies the response sets for the session.
    virtual void capture(const std::string& sessionID, const std::string& sourceID,
                         const HTTPURLResponse& response) = 0;
};

}  // namespace karvel
