/*
 * Forwards each query through std::visit to the JSON or HTML implementation the variant holds, so
 * both must offer the same member names and signatures. Results and any exceptions pass back
 * unchanged.
 */
#include "parsing/StructuredDocument.h"

namespace karvel {

StructuredValue StructuredRecord::value(const ExtractionRule& rule) const {
    return std::visit([&](const auto& record) { return record.value(rule); }, record_);
}

std::vector<StructuredValue> StructuredRecord::values(const ExtractionRule& rule) const {
    return std::visit([&](const auto& record) { return record.values(rule); }, record_);
}

// Only the JSON side is known here to throw when the path finds no array.
std::vector<StructuredRecord> StructuredDocument::records(std::string_view path) const {
    return std::visit([&](const auto& document) { return document.records(path); }, document_);
}

StructuredRecord StructuredDocument::record(std::optional<std::string_view> path) const {
    return std::visit([&](const auto& document) { return document.record(path); }, document_);
}

bool StructuredDocument::containsPath(std::string_view path) const {
    return std::visit([&](const auto& document) { return document.containsPath(path); }, document_);
}

}  // namespace karvel
