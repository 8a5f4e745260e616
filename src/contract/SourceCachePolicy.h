/*
 * Maps the three cache policies to their raw names and back, using the same case-sensitive
 * spellings in both directions, so a name from rawValue reads back to the same case.
 */
#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// How the HTTP cache is used for a request.
enum class SourceCachePolicy { useProtocolCachePolicy, reloadIgnoringCache, returnCacheElseLoad };

constexpr std::string_view rawValue(SourceCachePolicy value) noexcept {
    switch (value) {
    case SourceCachePolicy::useProtocolCachePolicy: return "useProtocolCachePolicy";
    case SourceCachePolicy::reloadIgnoringCache: return "reloadIgnoringCache";
    case SourceCachePolicy::returnCacheElseLoad: return "returnCacheElseLoad";
    }
    // Reached only for a value outside the declared cases, which gives an empty name.
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<SourceCachePolicy> sourceCachePolicyFromRaw(std::string_view text) noexcept {
    if (text == "useProtocolCachePolicy") return SourceCachePolicy::useProtocolCachePolicy;
    if (text == "reloadIgnoringCache") return SourceCachePolicy::reloadIgnoringCache;
    if (text == "returnCacheElseLoad") return SourceCachePolicy::returnCacheElseLoad;
    // Any other text, including a different letter case such as "ReloadIgnoringCache", gives
    // nullopt.
    return std::nullopt;
}

}  // namespace karvel
