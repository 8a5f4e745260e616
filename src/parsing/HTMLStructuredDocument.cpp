/*
 * Answers extraction queries against a parsed HTML page. A document hands out records, one per
 * element matched by a selector. Each record resolves a rule in order: constant, then optional
 * selection by path, then a read of an attribute, a script's source or the text. value returns one
 * StructuredValue, where monostate means nothing matched. values returns one entry per matched
 * element.
 */
#include "parsing/HTMLStructuredDocument.h"

#include <string>

#include "parsing/StructuredDocument.h"

namespace karvel {

namespace {

/// What a rule reads from an element: an attribute, the first non-empty of a list
/// of attributes, a script's raw source, or else the element's normalised text.
std::string read(const HTMLElement& element, const ExtractionRule& rule) {
    // An attribute that is missing or empty reads as an empty string, and the caller's default
    // check then applies.
    if (rule.attribute) return element.attribute(*rule.attribute);
    if (rule.attributes) {
        for (const auto& name : *rule.attributes) {
            auto value = element.attribute(name);
            if (!value.empty()) return value;
        }
        return std::string();
    }
    // A script's raw source is read instead of its text.
    if (element.tagName() == "script") return element.data();
    return element.text();
}

}  // namespace

StructuredValue HTMLStructuredRecord::value(const ExtractionRule& rule) const {
    // A constant wins even when a path is also set.
    if (rule.constant) return *rule.constant;
    std::string text;
    if (rule.path) {
        const auto found = element_.selectFirst(*rule.path);
        // No match gives the default, or else monostate, which callers can tell apart from an
        // empty string.
        if (!found) {
            if (rule.defaultValue) return *rule.defaultValue;
            return std::monostate{};
        }
        text = read(*found, rule);
    } else {
        text = read(element_, rule);
    }
    // For example, a matched element with empty text and defaultValue "n/a" yields "n/a".
    if (text.empty() && rule.defaultValue) return *rule.defaultValue;
    return text;
}

std::vector<StructuredValue> HTMLStructuredRecord::values(const ExtractionRule& rule) const {
    std::vector<StructuredValue> items;
    if (rule.constant) {
        items.emplace_back(*rule.constant);
        return items;
    }
    // Without a path, the one result comes from the record's own element, exactly as value would
    // give it.
    if (!rule.path) {
        items.push_back(value(rule));
        return items;
    }
    const auto selection = element_.select(*rule.path);
    if (selection.empty()) {
        // With no matches the list holds only the default, or is empty when there is none.
        if (rule.defaultValue) items.emplace_back(*rule.defaultValue);
        return items;
    }
    items.reserve(selection.size());
    // Unlike value, an element that reads as empty stays an empty string here; defaultValue is not
    // applied per element.
    for (const auto& element : selection) items.emplace_back(read(element, rule));
    return items;
}

std::vector<StructuredRecord> HTMLStructuredDocument::records(std::string_view path) const {
    const auto selection = document_.select(path);
    std::vector<StructuredRecord> records;
    records.reserve(selection.size());
    for (const auto& element : selection) records.emplace_back(HTMLStructuredRecord(element));
    return records;
}

StructuredRecord HTMLStructuredDocument::record(std::optional<std::string_view> path) const {
    if (path) {
        // When a path matches nothing, the whole page is used instead.
        if (auto found = document_.root().selectFirst(*path)) return StructuredRecord(HTMLStructuredRecord(*found));
    }
    return StructuredRecord(HTMLStructuredRecord(document_.root()));
}

bool HTMLStructuredDocument::containsPath(std::string_view path) const {
    return document_.root().selectFirst(path).has_value();
}

}  // namespace karvel
