#pragma once

#include <string>
#include <string_view>

#include "contract/SourceError.h"
#include "parsing/AppOwnedDocumentParser.h"
#include "platform/JSONDecoding.h"

namespace karvel::testing {

inline StructuredDocument parseDocument(std::string_view body, DocumentFormat format) {
    AppOwnedDocumentParser parser(DocumentParserLimits{});
    return parser.parse(body, format, URL::parse("https://example.com/"));
}

/// The whole JSON document as one record.
inline StructuredRecord jsonRecord(std::string_view body) {
    return parseDocument(body, DocumentFormat::json).record(std::nullopt);
}

template <class T>
T decodeFrom(std::string_view json) {
    auto value = readJSON(json);
    return T::fromJSON(JSONField(value));
}

/// The description of the SourceError `f` throws, or "" when it throws none.
template <class F>
std::string sourceErrorOf(F&& f) {
    try {
        f();
    } catch (const SourceError& error) {
        return error.description();
    }
    return "";
}

inline std::string parseFailed(std::string_view details) {
    return "parseFailed(details: Optional(\"" + std::string(details) + "\"))";
}

}  // namespace karvel::testing
