/*
 * Builds the objects one live check runs on. `makeLiveSourceStack` makes a policy gate with its
 * own rate limiter and builds one network service on it over the given transport. The declarative
 * source is built on that service with the app-owned parser and an empty context provider. A
 * health run also gets an image pipeline and a probe on the same service and source.
 */
#include "cli/LiveSourceStack.h"

#include <utility>

#include "networking/SourceRateLimiter.h"

namespace karvel::cli {

NetworkPolicy liveNetworkPolicy() {
    return NetworkPolicy(/*maximumRequestBodyBytes=*/1'048'576, /*maximumResponseBytes=*/20'971'520,
                         /*maximumURLBytes=*/8'192, /*maximumQueryItemCount=*/64,
                         /*maximumQueryItemNameBytes=*/256, /*maximumQueryItemValueBytes=*/4'096,
                         /*minimumTimeout=*/1.0, /*maximumTimeout=*/60.0, /*requestsPerWindow=*/60,
                         /*imageRequestsPerWindow=*/360, /*rateLimitWindow=*/60.0,
                         {"accept", "accept-language", "content-type", "referer", "if-none-match",
                          "if-modified-since", "x-requested-with", "origin"});
}

PolicyGate makeLivePolicyGate(const Clock& clock) {
    // A new `SourceRateLimiter` per call is what keeps two gates from sharing request counts.
    return PolicyGate(liveNetworkPolicy(), std::make_shared<SourceRateLimiter>(), liveUserAgent, clock);
}

LiveSourceStack makeLiveSourceStack(SourceManifest manifest, DeclarativeSourceDefinition definition,
                                    std::shared_ptr<HTTPTransport> transport, const Clock& clock,
                                    LiveStackImages images) {
    // The network service is built from `gate` before `gate` is moved into the stack; swapping
    // those steps would hand the service a moved-from gate.
    PolicyGate gate = makeLivePolicyGate(clock);
    auto network = std::make_shared<NativeNetworkService>(gate, std::move(transport));
    auto source = std::make_shared<DeclarativeMangaSource>(std::move(manifest), std::move(definition), network,
                                                           AppOwnedDocumentParser(liveParserLimits),
                                                           std::make_shared<EmptyDeclarativeContextProvider>());
    // The image members start null and are filled only for `healthRun`.
    LiveSourceStack stack{std::move(gate), network, source, nullptr, nullptr};
    if (images == LiveStackImages::healthRun) {
        // The pipeline takes the same `network` as the source, so image fetches use the source's
        // rate limiter. The probe comes second because it needs the pipeline.
        stack.imagePipeline = std::make_shared<SourceImagePipeline>(network, liveImageByteLimit);
        stack.imageProbe = std::make_shared<NativeSourceImageProbe>(source, stack.imagePipeline);
    }
    return stack;
}

}  // namespace karvel::cli
