#pragma once

#include <cstdint>

#include "contract/PageContext.h"
#include "contract/SourcePage.h"

namespace karvel {

/// Loads a page image for the last check of a health run.
class SourceImageProbing {
public:
    virtual ~SourceImageProbing() = default;

    /// The number of image bytes loaded; 0 or less counts as a failure. May throw
    /// (a `SourceError`, or any other error, which the run records as "unknown").
    virtual std::int64_t probe(const SourcePage& page, const PageContext& context) = 0;
};

}  // namespace karvel
