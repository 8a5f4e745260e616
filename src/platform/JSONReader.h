#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/Error.h"
#include "platform/JSONValue.h"

namespace karvel {

/// Limits applied while the tree is built: the root stands at depth 1 and every
/// value (containers and scalars alike) counts as one node.
struct JSONReadLimits {
    std::size_t maximumDepth = 512;
    std::size_t maximumNodes = std::numeric_limits<std::size_t>::max();
    /// Whether a scalar stands at a depth of its own (one below its container) or
    /// only arrays and objects make levels of nesting.
    bool scalarsCountAsLevel = true;
};

/// The limit records are decoded under: at most 512 levels of arrays and objects.
inline constexpr JSONReadLimits recordJSONReadLimits{512, std::numeric_limits<std::size_t>::max(), false};

/// Why a body could not be read. A malformed body is always `invalid`, even when
/// a limit tripped earlier; of the limits, the first one met in document order wins.
class JSONReadError : public Error {
public:
    enum class Kind { invalid, tooDeep, tooManyNodes };
    explicit JSONReadError(Kind kind) : kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    /// "JSON decoding failed: the data is not valid JSON" for every kind.
    std::string description() const override;

private:
    Kind kind_;
};

/// Reads UTF-8 JSON text (any value at the top level, duplicate keys: last wins).
/// Throws JSONReadError.
JSONValue readJSON(std::string_view text, const JSONReadLimits& limits = recordJSONReadLimits);

}  // namespace karvel
