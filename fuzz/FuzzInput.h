#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace karvel::fuzz {

/// The fuzzer's bytes as text.
inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Splits "first line\nrest" for targets that take an expression and a document;
/// without a line break the whole input is the expression.
inline std::pair<std::string_view, std::string_view> firstLineAndRest(std::string_view input) {
    std::size_t end = input.find('\n');
    if (end == std::string_view::npos) return {input, {}};
    return {input.substr(0, end), input.substr(end + 1)};
}

}  // namespace karvel::fuzz
