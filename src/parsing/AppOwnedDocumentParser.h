#pragma once

#include <optional>
#include <string_view>

#include "parsing/DocumentFormat.h"
#include "parsing/DocumentParserLimits.h"
#include "parsing/StructuredDocument.h"
#include "platform/URL.h"

namespace karvel {

/// The one road by which a declarative source reads a provider's answer: checks
/// a body against the limits and parses it as HTML or JSON. Keeps no state.
class AppOwnedDocumentParser {
public:
    explicit AppOwnedDocumentParser(DocumentParserLimits limits) noexcept : limits_(limits) {}

    const DocumentParserLimits& limits() const noexcept { return limits_; }

    /// Throws SourceError: `policyViolation(responseTooLarge)` for a body over the
    /// byte limit, `parseFailed` with "Document is not UTF-8", "JSON nesting limit
    /// exceeded", "JSON node limit exceeded" or "Unable to parse <format> document".
    StructuredDocument parse(std::string_view body, DocumentFormat format,
                             const std::optional<URL>& baseURL = std::nullopt) const;

private:
    DocumentParserLimits limits_;
};

}  // namespace karvel
