#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "mihon-migration/KotlinToken.h"

namespace karvel::mihon {

inline constexpr std::size_t noMatch = std::numeric_limits<std::size_t>::max();

/// For every opening token, the index of its matching closing token (`noMatch` when
/// none, and for every other token). Computed once with a stack, so readers that
/// look up many openers stay linear: the match found equals a forward walk that
/// counts openers and closers from the opener.
/// `symbolsOnly` counts only `symbol` tokens (braces inside literals are ignored).
std::vector<std::size_t> matchPairs(std::span<const KotlinToken> tokens, std::string_view opener,
                                    std::string_view closer, bool symbolsOnly);

}  // namespace karvel::mihon
