#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "parsing/ExtractionRule.h"
#include "parsing/HTMLStructuredDocument.h"
#include "parsing/JSONStructuredDocument.h"
#include "parsing/StructuredValue.h"

namespace karvel {

/// One record of a parsed body: an HTML element (the document itself counts as
/// one) or a JSON value. A small value: copying it shares the document.
class StructuredRecord {
public:
    explicit StructuredRecord(JSONStructuredRecord record) noexcept : record_(std::move(record)) {}
    explicit StructuredRecord(HTMLStructuredRecord record) noexcept : record_(std::move(record)) {}

    /// The field the rule names, or its default, `.string("")` or `.null` when
    /// nothing is found. Fails only with an error of the HTML layer.
    StructuredValue value(const ExtractionRule& rule) const;
    /// Every value the rule finds, as a list.
    std::vector<StructuredValue> values(const ExtractionRule& rule) const;

private:
    std::variant<JSONStructuredRecord, HTMLStructuredRecord> record_;
};

/// A parsed body, queried with CSS selectors (HTML) or JSON paths (JSON).
class StructuredDocument {
public:
    explicit StructuredDocument(JSONStructuredDocument document) noexcept : document_(std::move(document)) {}
    explicit StructuredDocument(HTMLStructuredDocument document) noexcept : document_(std::move(document)) {}

    /// The records at a path: the matching elements, or the elements of the JSON
    /// array found (one level of nested arrays flattened). A JSON path that finds
    /// no array fails with `SourceError.parseFailed`.
    std::vector<StructuredRecord> records(std::string_view path) const;
    /// The record at a path; no path means the whole document. HTML falls back to
    /// the whole document when nothing matches; JSON fails with `parseFailed`.
    StructuredRecord record(std::optional<std::string_view> path = std::nullopt) const;
    bool containsPath(std::string_view path) const;

private:
    std::variant<JSONStructuredDocument, HTMLStructuredDocument> document_;
};

}  // namespace karvel
