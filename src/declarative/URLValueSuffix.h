#pragma once

#include <string_view>

namespace karvel {

/// A fixed path suffix for a URL taken from a value: 1 to 64 bytes of ASCII
/// letters, digits, "_", "-", "." and "/", not beginning with "/", without "..".
bool isValidURLValueSuffix(std::string_view suffix) noexcept;

}  // namespace karvel
