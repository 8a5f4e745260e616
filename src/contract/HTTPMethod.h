#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// The method of a request.
enum class HTTPMethod { get, post };

constexpr std::string_view rawValue(HTTPMethod value) noexcept {
    switch (value) {
    case HTTPMethod::get: return "GET";
    case HTTPMethod::post: return "POST";
    }
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<HTTPMethod> httpMethodFromRaw(std::string_view text) noexcept {
    if (text == "GET") return HTTPMethod::get;
    if (text == "POST") return HTTPMethod::post;
    return std::nullopt;
}

}  // namespace karvel
