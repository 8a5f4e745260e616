#pragma once

#include <exception>
#include <memory>

#include "contract/SourceError.h"
#include "networking/HTTPTransport.h"
#include "networking/NetworkSessionProviding.h"
#include "networking/PolicyGate.h"
#include "networking/SelfHostedServerProviding.h"
#include "networking/SourceNetworkServing.h"

namespace karvel {

/// The one network entry of sources: one gate validation per request, the
/// optional session, one to three attempts through the transport, and the mapping
/// of the outcome to a `NetworkResponse` or a `SourceError`. Holds nothing mutable
/// of its own, so several requests may run through it at once.
class NativeNetworkService final : public SourceNetworkServing {
public:
    NativeNetworkService(PolicyGate gate, std::shared_ptr<HTTPTransport> transport,
                         std::shared_ptr<NetworkSessionProviding> sessionProvider = nullptr,
                         std::shared_ptr<SelfHostedServerProviding> serverProvider = nullptr);

    NetworkResponse execute(const RequestDescriptor& descriptor, const SourceManifest& manifest,
                            const CancellationToken& cancellation = CancellationToken()) override;

private:
    static NetworkResponse mapHTTPResponse(const HTTPURLResponse& response, Bytes body);
    /// The `SourceError` that stands for a failed attempt; null stands for none.
    static SourceError mapTransportError(const std::exception_ptr& error);

    PolicyGate gate_;
    std::shared_ptr<HTTPTransport> transport_;
    std::shared_ptr<NetworkSessionProviding> sessionProvider_;
    std::shared_ptr<SelfHostedServerProviding> serverProvider_;
};

}  // namespace karvel
