#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// How a response body is parsed.
enum class DocumentFormat { html, json };

/// The raw value: the case name.
std::string_view rawValue(DocumentFormat value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for anything else.
std::optional<DocumentFormat> documentFormatFromRaw(std::string_view raw) noexcept;

}  // namespace karvel
