#pragma once

#include <optional>
#include <string>
#include <vector>

#include "declarative/EndpointTemplate.h"
#include "declarative/MangaMapping.h"
#include "declarative/RequestStepDefinition.h"
#include "parsing/DocumentFormat.h"

namespace karvel {

/// Reading the details of one manga, requested by its identifier.
/// `preserveInputID` defaults to false and is always written.
struct MangaOperationDefinition {
    std::optional<std::vector<RequestStepDefinition>> preflight;
    EndpointTemplate endpoint;
    DocumentFormat format = DocumentFormat::html;
    std::optional<std::string> record;
    MangaMapping manga;
    bool preserveInputID = false;

    bool operator==(const MangaOperationDefinition&) const = default;
    static MangaOperationDefinition fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
