#pragma once

#include <cstdint>

namespace karvel {

/// What a parsed body may hold. Built without checks: a limit below 1 simply
/// refuses every body (or every JSON value) it applies to.
struct DocumentParserLimits {
    /// The longest body, in bytes, that is parsed at all.
    std::int64_t maximumDocumentBytes = 0;
    /// The deepest nesting of JSON values; the root is at depth 1.
    std::int64_t maximumJSONDepth = 0;
    /// The most JSON values one document may hold.
    std::int64_t maximumJSONNodes = 0;

    bool operator==(const DocumentParserLimits&) const = default;
};

}  // namespace karvel
