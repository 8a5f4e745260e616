#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// What a request fetches; the rate limit counts each kind apart.
enum class RequestKind { data, image };

constexpr std::string_view rawValue(RequestKind value) noexcept {
    switch (value) {
    case RequestKind::data: return "data";
    case RequestKind::image: return "image";
    }
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<RequestKind> requestKindFromRaw(std::string_view text) noexcept {
    if (text == "data") return RequestKind::data;
    if (text == "image") return RequestKind::image;
    return std::nullopt;
}

}  // namespace karvel
