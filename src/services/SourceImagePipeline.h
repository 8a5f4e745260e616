#pragma once

#include <cstdint>
#include <memory>

#include "contract/MangaSource.h"
#include "contract/PageContext.h"
#include "contract/SourcePage.h"
#include "networking/SourceNetworkServing.h"
#include "platform/Crypto.h"

namespace karvel {

/// Loads one page image of a source on the host's behalf: the source's own bytes
/// when it holds them, else its image request sent through the network service,
/// post-processed when the source declares image processing. One byte limit
/// bounds every stage. Holds no mutable state, so calls may run at once.
class SourceImagePipeline {
public:
    /// Neither value is checked.
    SourceImagePipeline(std::shared_ptr<SourceNetworkServing> network, std::int64_t maximumProcessedBytes);
    virtual ~SourceImagePipeline() = default;

    const std::shared_ptr<SourceNetworkServing>& network() const noexcept { return network_; }
    std::int64_t maximumProcessedBytes() const noexcept { return maximumProcessedBytes_; }

    /// The image bytes of `page`. Throws `SourceError`: `responseTooLarge` for
    /// bytes above the limit at any stage (a count equal to it passes), a parse
    /// failure for a request that is not of the image kind (nothing is sent), and
    /// whatever the source or the network throws, unchanged. Nothing falls back:
    /// a failed processing step never yields the unprocessed body.
    virtual Bytes load(const SourcePage& page, const PageContext& context, MangaSource& source) const;

private:
    /// The bytes, or `responseTooLarge` when they exceed the limit.
    Bytes withinLimit(Bytes bytes) const;

    std::shared_ptr<SourceNetworkServing> network_;
    std::int64_t maximumProcessedBytes_;
};

}  // namespace karvel
