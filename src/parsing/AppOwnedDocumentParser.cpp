/*
 * Bounds a response body by its byte length, then parses it as JSON or HTML into a
 * StructuredDocument. JSON must open with an object or array after an optional UTF-8 byte order
 * mark, and is read under depth and node limits. Each reader failure is turned into a
 * SourceError::parseFailed with a fixed message. HTML must be valid UTF-8 and is parsed against
 * the base URL's text. Platform errors from the HTML layer become a generic parse failure, while
 * SourceErrors pass through unchanged.
 */
#include "parsing/AppOwnedDocumentParser.h"

#include <cstdint>
#include <memory>
#include <string>

#include "contract/SourceError.h"
#include "platform/Error.h"
#include "platform/JSONReader.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// A negative configured limit is clamped to 0 rather than cast, since casting would wrap it to a
// huge size_t that accepts everything; for example -5 gives 0 and 64 stays 64.
std::size_t readerLimit(std::int64_t limit) {
    return limit < 0 ? 0 : static_cast<std::size_t>(limit);
}

/// Whether the first significant character opens an object or an array; the
/// reader takes any value at the top level, the documents only these two.
bool opensContainer(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    // Only the four JSON whitespace characters are skipped, so an empty or all-blank body has no
    // first character and is refused.
    const auto first = body.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && (body[first] == '{' || body[first] == '[');
}

StructuredDocument parseJSON(std::string_view body, const DocumentParserLimits& limits) {
    // Scalars such as "42" or "true" are refused here, before the reader spends any work on the
    // body.
    if (!opensContainer(body)) throw SourceError::parseFailed("Unable to parse json document");
    const JSONReadLimits readLimits{readerLimit(limits.maximumJSONDepth), readerLimit(limits.maximumJSONNodes)};
    try {
        // The tree is held as a shared_ptr to const, so records cut from it can share one parsed
        // tree.
        auto root = std::make_shared<const JSONValue>(readJSON(body, readLimits));
        if (!root->isObject() && !root->isArray()) throw SourceError::parseFailed("Unable to parse json document");
        return StructuredDocument(JSONStructuredDocument(std::move(root)));
    } catch (const JSONReadError& error) {
        // Only the two limit kinds get their own message; an invalid body, like any kind not
        // listed, falls through to the generic message below.
        switch (error.kind()) {
        case JSONReadError::Kind::tooDeep:
            throw SourceError::parseFailed("JSON nesting limit exceeded");
        case JSONReadError::Kind::tooManyNodes:
            throw SourceError::parseFailed("JSON node limit exceeded");
        case JSONReadError::Kind::invalid:
            break;
        }
        throw SourceError::parseFailed("Unable to parse json document");
    }
}

StructuredDocument parseHTML(std::string_view body, const std::optional<URL>& baseURL) {
    if (!text::isValidUTF8(body)) throw SourceError::parseFailed("Document is not UTF-8");
    try {
        // Without a base URL an empty view is passed.
        const std::string_view base = baseURL ? std::string_view(baseURL->text()) : std::string_view();
        return StructuredDocument(HTMLStructuredDocument(HTMLDocument::parse(body, base)));
    } catch (const SourceError&) {
        throw;
    } catch (const Error&) {
        throw SourceError::parseFailed("Unable to parse html document");
    }
}

}  // namespace

StructuredDocument AppOwnedDocumentParser::parse(std::string_view body, DocumentFormat format,
                                                 const std::optional<URL>& baseURL) const {
    // The comparison is in signed 64 bits. With the default limit of 8,388,608, a body of exactly
    // 8,388,608 bytes is parsed and one of 8,388,609 bytes is refused.
    const auto length = static_cast<std::int64_t>(body.size());
    if (length > limits_.maximumDocumentBytes) {
        throw SourceError::policyViolation(PolicyViolation::responseTooLarge(length, limits_.maximumDocumentBytes));
    }
    // Every format other than json is parsed as HTML.
    if (format == DocumentFormat::json) return parseJSON(body, limits_);
    return parseHTML(body, baseURL);
}

}  // namespace karvel
