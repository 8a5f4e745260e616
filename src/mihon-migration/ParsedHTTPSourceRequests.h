#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "declarative/EndpointTemplate.h"
#include "mihon-migration/KotlinToken.h"

// How the converter reads the requests of a ParsedHttpSource class: its function
// segments, its literal headers and its four GET request functions. Every construct
// outside the fixed patterns fails with MihonConversionError::unsupportedTemplate.
namespace karvel::mihon {

/// Function name to its segment: from its `fun` at the class body's top level up
/// to the next such `fun`, or to the end of the body.
using FunctionSegments = std::unordered_map<std::string, std::span<const KotlinToken>>;
/// Request header name, as written, to its value.
using HeaderTable = std::map<std::string, std::string>;
/// A Kotlin template name of a request function and the placeholder it becomes.
struct TemplateParameter {
    std::string_view name;
    std::string_view placeholder;
};

/// Cuts a class body into function segments; a name declared twice at the top
/// level is "overloaded function <name>".
FunctionSegments collectFunctionBodies(std::span<const KotlinToken> classBody);

/// The segment of `name`, or "missing <name>".
std::span<const KotlinToken> requireFunction(std::string_view name, const FunctionSegments& segments);

/// The literal pairs of `name("a", "b")` calls for any of `names`, in token order.
std::vector<std::pair<std::string, std::string>> findLiteralPairCalls(std::span<const std::string_view> names,
                                                                      std::span<const KotlinToken> tokens);

/// Adds name and value pairs to `table` after checking each against the few
/// headers a definition may send; "$baseUrl" in a value becomes `baseURL`.
void validateRequestHeader(const std::vector<std::pair<std::string, std::string>>& pairs, HeaderTable& table,
                           std::string_view baseURL);

/// The headers of `headersBuilder` and of the first `headersOf` call.
HeaderTable readRequestHeaders(std::span<const KotlinToken> classBody, const FunctionSegments& segments,
                               std::string_view baseURL);

/// The GET request that `function` builds from one string literal, its templates
/// turned into the given placeholders.
EndpointTemplate readGETEndpoint(std::string_view function, const FunctionSegments& segments,
                                 std::string_view baseURL, std::span<const TemplateParameter> parameters,
                                 const HeaderTable& headers);

}  // namespace karvel::mihon
