/*
 * Holds what the pages operation needs to fetch and map a chapter's page images, with JSON
 * conversion and member-wise equality.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "declarative/EndpointTemplate.h"
#include "declarative/PageMapping.h"
#include "declarative/RequestStepDefinition.h"
#include "declarative/ScriptJSONPages.h"
#include "parsing/DocumentFormat.h"

namespace karvel {

/// The page images of one chapter.
struct PagesOperationDefinition {
    std::optional<std::vector<RequestStepDefinition>> preflight;
    EndpointTemplate endpoint;
    DocumentFormat format = DocumentFormat::html;
    // Path of the page records, expanded with the run's values before use.
    std::string records;
    PageMapping page;
    // Read only when records selects nothing.
    std::optional<ScriptJSONPages> scriptFallback;
    std::optional<std::string> htmlField;

    bool operator==(const PagesOperationDefinition&) const = default;
    static PagesOperationDefinition fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
