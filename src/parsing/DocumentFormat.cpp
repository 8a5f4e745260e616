/*
 * Converts DocumentFormat to and from its raw text; rawValue answers "json" for anything that is
 * not html.
 */
#include "parsing/DocumentFormat.h"

namespace karvel {

std::string_view rawValue(DocumentFormat value) noexcept {
    return value == DocumentFormat::html ? "html" : "json";
}

std::optional<DocumentFormat> documentFormatFromRaw(std::string_view raw) noexcept {
    if (raw == "html") return DocumentFormat::html;
    if (raw == "json") return DocumentFormat::json;
    return std::nullopt;
}

}  // namespace karvel
