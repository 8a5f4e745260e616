#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "parsing/ExtractionRule.h"
#include "parsing/StructuredValue.h"
#include "platform/JSONValue.h"

namespace karvel {

class StructuredRecord;

/// One JSON value of a parsed body. It shares the reader's tree (`owner` keeps
/// it alive) and points into it, so taking records copies nothing.
class JSONStructuredRecord {
public:
    JSONStructuredRecord(std::shared_ptr<const JSONValue> owner, const JSONValue& root) noexcept
        : owner_(std::move(owner)), root_(&root) {}
    // `root` must live in the tree `owner` keeps alive, never in a temporary.
    JSONStructuredRecord(std::shared_ptr<const JSONValue>, const JSONValue&&) = delete;

    const JSONValue& root() const noexcept { return *root_; }

    StructuredValue value(const ExtractionRule& rule) const;
    std::vector<StructuredValue> values(const ExtractionRule& rule) const;

private:
    std::shared_ptr<const JSONValue> owner_;
    const JSONValue* root_;
};

/// A parsed JSON body, queried with JSON paths.
class JSONStructuredDocument {
public:
    explicit JSONStructuredDocument(std::shared_ptr<const JSONValue> root) noexcept : root_(std::move(root)) {}

    const JSONValue& root() const noexcept { return *root_; }

    std::vector<StructuredRecord> records(std::string_view path) const;
    StructuredRecord record(std::optional<std::string_view> path) const;
    bool containsPath(std::string_view path) const;

private:
    std::shared_ptr<const JSONValue> root_;
};

}  // namespace karvel
