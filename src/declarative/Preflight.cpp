/*
 * Runs preflight requests before an operation and collects their extracted outputs into the
 * operation's values. Each step's request is built from the values so far, so later steps and the
 * main request can use earlier outputs.
 */
#include "declarative/Preflight.h"

#include "contract/SourceError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "declarative/ExtractionTransforms.h"
#include "declarative/RuleEvaluation.h"

namespace karvel {

namespace {

// Limit of 4,096 bytes on the length of one output text.
constexpr std::size_t maximumOutputBytes = 4096;

const std::vector<ExtractionTransform>& transformsOf(const ExtractionRule& rule) {
    static const std::vector<ExtractionTransform> none;
    return rule.transforms ? *rule.transforms : none;
}

}  // namespace

OperationValues runPreflight(const DeclarativeMangaSource& source,
                             const std::optional<std::vector<RequestStepDefinition>>& steps, OperationValues values,
                             const std::optional<std::string>& sessionID) {
    if (!steps) return values;
    for (const auto& step : *steps) {
        const NetworkResponse response =
            source.network().execute(step.endpoint.request(values, sessionID), source.manifest());
        const StructuredDocument document = source.parser().parse(response.body, step.format, response.finalURL);
        const StructuredRecord record =
            step.record ? document.record(std::string_view(*step.record)) : document.record(std::nullopt);
        // `extract` is ordered by the bytes of its names, which fixes which failure
        // of a step is reported.
        for (const auto& [name, rule] : step.extract) {
            // The check runs against values as they grow. An output named like a starting value or
            // an earlier step's output therefore throws before its rule is evaluated.
            if (values.count(name)) throw SourceError::parseFailed("Preflight output shadows an existing value: " + name);
            auto text = scalarText(applyTransforms(evaluateRule(record, rule, values), transformsOf(rule)));
            // An empty text counts as missing, the same as a result with no scalar text.
            if (!text || text->empty()) throw SourceError::parseFailed(std::string("Required field is missing"));
            if (text->size() > maximumOutputBytes)
                throw SourceError::parseFailed("Preflight output exceeds scalar limit: " + name);
            values.emplace(name, std::move(*text));
        }
    }
    return values;
}

}  // namespace karvel
