/*
 * Declares the stored shape of a search-like operation: its endpoints, document format, records
 * paths, manga mapping and paging hints, which runSearchOperation reads.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "declarative/EndpointTemplate.h"
#include "declarative/MangaMapping.h"
#include "declarative/RequestStepDefinition.h"
#include "parsing/DocumentFormat.h"

namespace karvel {

/// A search, or a listing built like one (latest, updates).
struct SearchOperationDefinition {
    std::optional<std::vector<RequestStepDefinition>> preflight;
    EndpointTemplate endpoint;
    // Sent instead of endpoint when the trimmed query is empty.
    std::optional<EndpointTemplate> browseEndpoint;
    // Records path for browse answers; when it is absent, records is used for them too.
    std::optional<std::string> browseRecords;
    DocumentFormat format = DocumentFormat::html;
    std::string records;
    MangaMapping manga;
    // A path whose presence in the answer marks a next page; it takes precedence over pageSize.
    std::optional<std::string> nextPage;
    // Records per page. It also sets the offset value to (page − 1) × pageSize and serves as the
    // fallback test for a next page.
    std::optional<std::int64_t> pageSize;
    // Only true drops items whose folded title lacks the trimmed query.
    std::optional<bool> filterTitleByQuery;
    std::optional<std::string> htmlField;

    SearchOperationDefinition() = default;
    /// The browse fields come last here, unlike the declaration order.
    SearchOperationDefinition(std::optional<std::vector<RequestStepDefinition>> preflight, EndpointTemplate endpoint,
                              DocumentFormat format, std::string records, MangaMapping manga,
                              std::optional<std::string> nextPage, std::optional<std::int64_t> pageSize,
                              std::optional<bool> filterTitleByQuery, std::optional<std::string> htmlField,
                              std::optional<EndpointTemplate> browseEndpoint,
                              std::optional<std::string> browseRecords);

    bool operator==(const SearchOperationDefinition&) const = default;
    static SearchOperationDefinition fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
