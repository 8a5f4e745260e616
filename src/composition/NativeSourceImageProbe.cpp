/*
 * Measures a page image by loading it through the shared pipeline with the held source, then
 * returns only the size of the result as a signed 64-bit count.
 */
#include "composition/NativeSourceImageProbe.h"

#include <utility>

namespace karvel {

NativeSourceImageProbe::NativeSourceImageProbe(std::shared_ptr<MangaSource> source,
                                               std::shared_ptr<const SourceImagePipeline> pipeline)
    : source_(std::move(source)), pipeline_(std::move(pipeline)) {}

std::int64_t NativeSourceImageProbe::probe(const SourcePage& page, const PageContext& context) {
    return static_cast<std::int64_t>(pipeline_->load(page, context, *source_).size());
}

}  // namespace karvel
