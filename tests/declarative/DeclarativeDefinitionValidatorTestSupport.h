/*
 * Builds validator test inputs from one JSON fixture and judges them. baseDefinition decodes the
 * fixture and overwrites its schema version, a Change lambda edits that copy, and verdict runs a
 * validator over it. verdict returns either the thrown DeclarativeDefinitionError's description or
 * "valid". expectVerdicts drives that sequence over a table of ValidationCase rows. The remaining
 * helpers build small parts (rules, endpoints, preflight steps, transforms, mappings, listings)
 * that a Change assigns into the definition.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "declarative/DeclarativeDefinitionValidator.h"
#include "platform/JSONDecoding.h"
#include "support/TestSupport.h"

namespace karvel::testing {

/// The minimal schema-1 fixture at the given schema version.
inline DeclarativeSourceDefinition baseDefinition(std::int64_t version) {
    // The fixture is read and decoded again on every call, so each table row edits its own
    // definition and no change carries over to the next row.
    auto definition = decodeJSON(readFile(fixturePath("declarative/d.json")),
                                 [](const JSONField& root) { return DeclarativeSourceDefinition::fromJSON(root); });
    // Only the version is replaced; everything else stays as the fixture has it, so versions such
    // as 0 or 7 are judged against otherwise identical content.
    definition.schemaVersion = version;
    return definition;
}

/// "valid", or the description of the error the validator throws.
inline std::string verdict(const DeclarativeSourceDefinition& definition,
                           const DeclarativeDefinitionValidator& validator = DeclarativeDefinitionValidator()) {
    try {
        // Only DeclarativeDefinitionError is caught; any other exception escapes verdict and fails
        // the calling test.
        validator.validate(definition);
    } catch (const DeclarativeDefinitionError& error) {
        return error.description();
    }
    return "valid";
}

using Change = std::function<void(DeclarativeSourceDefinition&)>;

/// One row of a table: a base version, a change to it and the verdict.
struct ValidationCase {
    const char* name;
    std::int64_t version;
    Change change;
    std::string expected;
};

inline void expectVerdicts(const std::vector<ValidationCase>& cases) {
    for (const auto& c : cases) {
        auto definition = baseDefinition(c.version);
        // A row with an empty Change judges the unmodified base definition at its version.
        if (c.change) c.change(definition);
        EXPECT_EQ(verdict(definition), c.expected) << c.name;
    }
}

inline ExtractionRule pathRule(std::string path = "x") {
    ExtractionRule rule;
    rule.path = std::move(path);
    return rule;
}

inline EndpointTemplate urlEndpoint(std::string url = "https://example.com/step") {
    EndpointTemplate endpoint;
    endpoint.url = std::move(url);
    return endpoint;
}

/// A preflight step with one path rule per output.
inline RequestStepDefinition step(std::string id, const std::vector<std::string>& outputs = {}) {
    RequestStepDefinition step;
    step.id = std::move(id);
    step.endpoint = urlEndpoint();
    step.format = DocumentFormat::json;
    // Outputs are keys of extract, so a name listed twice ends up as a single entry with one rule.
    for (const auto& output : outputs) step.extract[output] = pathRule();
    return step;
}

inline std::vector<std::string> names(const std::string& stem, int count) {
    std::vector<std::string> result;
    // For example, names("o", 3) yields o0, o1, o2; a count of zero or less yields an empty list.
    for (int i = 0; i < count; ++i) result.push_back(stem + std::to_string(i));
    return result;
}

inline ExtractionTransform transform(ExtractionTransformKind kind, std::optional<std::string> argument = std::nullopt,
                                     std::optional<std::string> replacement = std::nullopt,
                                     std::optional<std::map<std::string, std::string>> mapping = std::nullopt) {
    return ExtractionTransform{kind, std::move(argument), std::move(replacement), std::move(mapping)};
}

/// A mapping of `count` entries whose keys and values have `bytes` bytes.
inline std::map<std::string, std::string> mapping(int count, std::size_t bytes = 4) {
    std::map<std::string, std::string> result;
    for (int i = 0; i < count; ++i) {
        auto key = std::to_string(i);
        // Keys are padded with 'k' up to bytes but never cut, so they stay distinct: mapping(2)
        // gives "0kkk" and "1kkk", each mapped to "vvvv", while mapping(12, 1) keeps the key "10"
        // at two bytes.
        key.resize(std::max(bytes, key.size()), 'k');
        result[key] = std::string(bytes, 'v');
    }
    return result;
}

/// A search-like listing that passes on its own.
inline SearchOperationDefinition listing(const DeclarativeSourceDefinition& definition) {
    // The copy inherits search's format, records and fields, so only the endpoint URL differs from
    // the already valid search operation.
    auto operation = definition.search;
    operation.endpoint = urlEndpoint("https://example.com/listing");
    return operation;
}

}  // namespace karvel::testing
