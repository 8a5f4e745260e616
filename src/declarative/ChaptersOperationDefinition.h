/*
 * Describes one chapters operation: optional preflight steps, the endpoint, the response format
 * (HTML unless set), the records path, the chapter mapping and the optional paging limits. Paging
 * happens only when `pageSize` is set.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "declarative/ChapterMapping.h"
#include "declarative/EndpointTemplate.h"
#include "declarative/RequestStepDefinition.h"
#include "parsing/DocumentFormat.h"

namespace karvel {

/// The chapter list of one manga, optionally paged.
struct ChaptersOperationDefinition {
    std::optional<std::vector<RequestStepDefinition>> preflight;
    EndpointTemplate endpoint;
    DocumentFormat format = DocumentFormat::html;
    std::string records;
    ChapterMapping chapter;
    std::optional<std::int64_t> pageSize;
    std::optional<std::int64_t> maximumPages;

    bool operator==(const ChaptersOperationDefinition&) const = default;
    static ChaptersOperationDefinition fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
