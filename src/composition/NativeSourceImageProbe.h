#pragma once

#include <cstdint>
#include <memory>

#include "contract/MangaSource.h"
#include "health/SourceImageProbing.h"
#include "services/SourceImagePipeline.h"

namespace karvel {

/// The image check of health runs that loads the image for real, through the
/// host's pipeline, so the check covers the source's image request, the network
/// policy, the byte limit and the source's own image processing. Keeps nothing
/// between probes.
class NativeSourceImageProbe final : public SourceImageProbing {
public:
    NativeSourceImageProbe(std::shared_ptr<MangaSource> source, std::shared_ptr<const SourceImagePipeline> pipeline);

    const std::shared_ptr<MangaSource>& source() const noexcept { return source_; }
    const std::shared_ptr<const SourceImagePipeline>& pipeline() const noexcept { return pipeline_; }

    /// The byte count of the loaded image; the bytes themselves are dropped. The
    /// pipeline's errors pass through unchanged.
    std::int64_t probe(const SourcePage& page, const PageContext& context) override;

private:
    std::shared_ptr<MangaSource> source_;
    std::shared_ptr<const SourceImagePipeline> pipeline_;
};

}  // namespace karvel
