#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "parsing/ExtractionRule.h"
#include "parsing/StructuredValue.h"
#include "html/HTMLDocument.h"

namespace karvel {

class StructuredRecord;

/// One element of a parsed page (the page itself counts as one). It shares the
/// parsed tree, so it stays valid after its document value is gone.
class HTMLStructuredRecord {
public:
    explicit HTMLStructuredRecord(HTMLElement element) noexcept : element_(std::move(element)) {}

    const HTMLElement& element() const noexcept { return element_; }

    StructuredValue value(const ExtractionRule& rule) const;
    std::vector<StructuredValue> values(const ExtractionRule& rule) const;

private:
    HTMLElement element_;
};

/// A parsed HTML page, queried with CSS selectors. Selector and attribute-name
/// errors of the HTML layer pass through unchanged.
class HTMLStructuredDocument {
public:
    explicit HTMLStructuredDocument(HTMLDocument document) noexcept : document_(std::move(document)) {}

    const HTMLDocument& document() const noexcept { return document_; }

    std::vector<StructuredRecord> records(std::string_view path) const;
    /// The first match, or the whole page when there is no path or no match.
    StructuredRecord record(std::optional<std::string_view> path) const;
    bool containsPath(std::string_view path) const;

private:
    HTMLDocument document_;
};

}  // namespace karvel
