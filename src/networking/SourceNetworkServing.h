#pragma once

#include "contract/NetworkResponse.h"
#include "contract/RequestDescriptor.h"
#include "contract/SourceManifest.h"
#include "networking/CancellationToken.h"

namespace karvel {

/// The one way a source reaches the network: a request it described, checked,
/// sent and answered. Fails with `SourceError`. Blocks the calling thread;
/// cancelling the token ends the request.
class SourceNetworkServing {
public:
    virtual ~SourceNetworkServing() = default;

    virtual NetworkResponse execute(const RequestDescriptor& descriptor, const SourceManifest& manifest,
                                    const CancellationToken& cancellation = CancellationToken()) = 0;
};

}  // namespace karvel
