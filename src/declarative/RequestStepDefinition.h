#pragma once

#include <map>
#include <optional>
#include <string>

#include "declarative/EndpointTemplate.h"
#include "parsing/DocumentFormat.h"
#include "parsing/ExtractionRule.h"

namespace karvel {

/// A preflight request: its answer is parsed and read through `extract` into
/// named values that later requests of the same operation can use.
struct RequestStepDefinition {
    std::string id;
    EndpointTemplate endpoint;
    DocumentFormat format = DocumentFormat::html;
    std::optional<std::string> record;
    std::map<std::string, ExtractionRule> extract;

    bool operator==(const RequestStepDefinition&) const = default;
    static RequestStepDefinition fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
