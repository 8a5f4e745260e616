#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "declarative/DeclarativeSourceDefinition.h"

/// The phases of `DeclarativeDefinitionValidator::validate`, as plain functions
/// over the definition. Each throws its first broken rule as a
/// DeclarativeDefinitionError; `validate` runs them in order.
namespace karvel::definitionvalidation {

/// "^[a-zA-Z][a-zA-Z0-9_]*$": step identifiers, outputs, `valueName`, filter
/// and collection identifiers and the keys of collection filters.
bool isValueName(std::string_view text);
/// "^[a-zA-Z_:][a-zA-Z0-9_:.-]*$": the entries of `attributes`.
bool isAttributeName(std::string_view text);

/// Phase 2 for one operation; absent steps are an empty list.
void validateRequestSteps(const std::optional<std::vector<RequestStepDefinition>>& steps,
                          std::string_view operation, std::int64_t version,
                          std::int64_t maximumRequestsPerOperation, std::int64_t maximumOutputsPerStep);
/// Phase 3 for one endpoint template.
void validateEndpoint(const EndpointTemplate& endpoint, std::int64_t version);
/// Phase 4: every extraction rule of the mappings and steps, one level of nesting.
void validateExtractionRules(const DeclarativeSourceDefinition& definition);
/// Phase 5: version-4 fields, the chapter date rule, page sizes, filter definitions.
void validateMappings(const DeclarativeSourceDefinition& definition);
/// Phase 6: hidden filters and collections.
void validateFiltersAndCollections(const DeclarativeSourceDefinition& definition);
/// Phase 7: version-6 features and the rules that join several operations.
void validateOperationFeatures(const DeclarativeSourceDefinition& definition);

}  // namespace karvel::definitionvalidation
