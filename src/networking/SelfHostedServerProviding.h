#pragma once

#include <optional>
#include <string>

#include "contract/SelfHostedServer.h"

namespace karvel {

/// Where the network service finds the server a user runs for a source.
class SelfHostedServerProviding {
public:
    virtual ~SelfHostedServerProviding() = default;

    /// The source's configured server, or nothing; never fails.
    virtual std::optional<SelfHostedServer> server(const std::string& sourceID) = 0;
};

}  // namespace karvel
