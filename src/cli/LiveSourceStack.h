#pragma once

#include <cstdint>
#include <memory>

#include "composition/NativeSourceImageProbe.h"
#include "contract/SourceManifest.h"
#include "declarative/DeclarativeMangaSource.h"
#include "declarative/DeclarativeSourceDefinition.h"
#include "networking/HTTPTransport.h"
#include "networking/NativeNetworkService.h"
#include "networking/NetworkPolicy.h"
#include "networking/PolicyGate.h"
#include "parsing/DocumentParserLimits.h"
#include "platform/Date.h"
#include "services/SourceImagePipeline.h"

namespace karvel::cli {

/// What every live check's requests are held to.
NetworkPolicy liveNetworkPolicy();
/// The user agent of every live check request.
inline constexpr const char* liveUserAgent = "Tessarine/1";
/// The parser limits of live sources.
inline constexpr DocumentParserLimits liveParserLimits{
    .maximumDocumentBytes = 8'388'608, .maximumJSONDepth = 64, .maximumJSONNodes = 100'000};
/// The most bytes a health run's image may have, before and after processing.
inline constexpr std::int64_t liveImageByteLimit = 32'000'000;

/// A gate over the live policy with a new, empty rate limiter, so no run is
/// charged for another's requests. `clock` must outlive the gate.
PolicyGate makeLivePolicyGate(const Clock& clock);

/// Whether the stack gets the image pipeline and probe of a health run.
enum class LiveStackImages { none, healthRun };

/// The objects one live check runs on. The source and the image pipeline share
/// the one network service, so data and image requests count against one
/// rate limiter. Nothing is shared between runs.
struct LiveSourceStack {
    PolicyGate gate;
    std::shared_ptr<NativeNetworkService> network;
    std::shared_ptr<DeclarativeMangaSource> source;
    /// Health runs only; null otherwise.
    std::shared_ptr<SourceImagePipeline> imagePipeline;
    std::shared_ptr<NativeSourceImageProbe> imageProbe;
};

/// Builds the stack over `transport`. Building the source validates the
/// definition (4 requests per operation, 16 outputs per step) and throws its
/// `DeclarativeDefinitionError` before anything is sent. `clock` must outlive
/// the stack.
LiveSourceStack makeLiveSourceStack(SourceManifest manifest, DeclarativeSourceDefinition definition,
                                    std::shared_ptr<HTTPTransport> transport, const Clock& clock,
                                    LiveStackImages images);

}  // namespace karvel::cli
