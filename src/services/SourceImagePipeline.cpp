#include "services/SourceImagePipeline.h"

#include <utility>

#include "contract/SourceCapability.h"
#include "contract/SourceError.h"

namespace karvel {

SourceImagePipeline::SourceImagePipeline(std::shared_ptr<SourceNetworkServing> network,
                                         std::int64_t maximumProcessedBytes)
    : network_(std::move(network)), maximumProcessedBytes_(maximumProcessedBytes) {}

Bytes SourceImagePipeline::withinLimit(Bytes bytes) const {
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (count > maximumProcessedBytes_)
        throw SourceError::policyViolation(PolicyViolation::responseTooLarge(count, maximumProcessedBytes_));
    return bytes;
}

Bytes SourceImagePipeline::load(const SourcePage& page, const PageContext& context, MangaSource& source) const {
    // An empty buffer is still the source's own answer: only its absence leads to
    // a request. Local bytes are final, so they are never processed.
    if (auto local = source.localImageData(page)) return withinLimit(std::move(*local));

    const RequestDescriptor request = source.prepareImageRequest(page, context);
    // Refused before the network sees it, so no image allowance is spent on it.
    if (request.kind != RequestKind::image)
        throw SourceError::parseFailed("Image request must use image request kind");

    const SourceManifest& manifest = source.manifest();
    // The body is held to the limit before processing, so an oversized body never
    // reaches the source's own code.
    Bytes body = withinLimit(network_->execute(request, manifest).body);
    if (!manifest.capabilities.contains(SourceCapability::imageProcessing)) return body;
    return withinLimit(source.processImage(std::move(body), context));
}

}  // namespace karvel
