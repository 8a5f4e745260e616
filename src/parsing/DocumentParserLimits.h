#pragma once

#include <cstdint>

namespace karvel {

/// What a parsed body may hold; the defaults are what this app accepts. Built
/// without checks: a limit below 1 simply refuses every body (or every JSON
/// value) it applies to.
struct DocumentParserLimits {
    /// The longest body, in bytes, that is parsed at all.
    std::int64_t maximumDocumentBytes = 8'388'608;
    /// The deepest nesting of JSON values; the root is at depth 1.
    std::int64_t maximumJSONDepth = 64;
    /// The most JSON values one document may hold.
    std::int64_t maximumJSONNodes = 100'000;

    bool operator==(const DocumentParserLimits&) const = default;
};

}  // namespace karvel
