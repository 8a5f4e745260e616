/*
 * Checks a decoded source definition against its schema version and this validator's limits,
 * throwing the first broken rule as a DeclarativeDefinitionError. validate first rejects
 * unsupported schema versions. It then checks each operation's preflight steps (ids, output names
 * and counts) and every endpoint template, the endpoints of preflight steps included. Last it
 * hands the definition to the extraction-rule, mapping, filter-and-collection and
 * operation-feature phases in that order. Because each check throws at once, this order decides
 * which error a definition with several faults reports. Nothing is stored between calls; the only
 * state is the per-thread compiled patterns.
 */
#include "declarative/DeclarativeDefinitionValidator.h"

#include "declarative/URLValueSuffix.h"

#include <set>
#include <string>

#include "declarative/DefinitionValidationPhases.h"
#include "platform/Regex.h"

namespace karvel {

namespace definitionvalidation {

namespace {

using Error = DeclarativeDefinitionError;

// The matcher inside a Regex is stateful; one per thread keeps concurrent
// validations apart while each pattern is compiled only once per thread.
const Regex& valueNamePattern() {
    // A letter, then letters, digits or underscores, with no length bound here: "page2_id"
    // matches, while "2page" and "_x" do not.
    thread_local const Regex pattern("^[a-zA-Z][a-zA-Z0-9_]*$");
    return pattern;
}

const Regex& attributeNamePattern() {
    // Wider than value names: a leading underscore or colon is allowed, and dots and hyphens may
    // follow, so "data-src" and "xlink:href" match but "-x" does not.
    thread_local const Regex pattern("^[a-zA-Z_:][a-zA-Z0-9_:.-]*$");
    return pattern;
}

/// The values the engine supplies to an operation before any step runs.
std::vector<std::string_view> inputsOf(std::string_view operation) {
    // Step outputs may not reuse these names. Every other operation, "latest" and "updates" among
    // them, gets an empty list, so its outputs may take any valid value name.
    if (operation == "search") return {"query", "page", "offset"};
    if (operation == "manga") return {"id"};
    if (operation == "chapters") return {"mangaID"};
    if (operation == "pages") return {"chapterID"};
    return {};
}

}  // namespace

// Also used by the extraction-rule phase to check a rule's valueName.
bool isValueName(std::string_view text) { return valueNamePattern().matches(text); }

bool isAttributeName(std::string_view text) { return attributeNamePattern().matches(text); }

// An absent list is checked as an empty one. For each step in order it checks the id grammar, id
// uniqueness within the operation and the output count, then each output name. Outputs must be
// unique across all steps of the operation, not only within one step.
void validateRequestSteps(const std::optional<std::vector<RequestStepDefinition>>& steps,
                          std::string_view operation, std::int64_t version,
                          std::int64_t maximumRequestsPerOperation, std::int64_t maximumOutputsPerStep) {
    // Lets an absent list share the code path; being static, the reference bound to it stays valid
    // after this line.
    static const std::vector<RequestStepDefinition> none;
    const auto& list = steps ? *steps : none;
    // Under schema 1 an empty or absent list still passes, so the request limit below is the only
    // test it meets.
    if (version <= 1 && !list.empty()) throw Error(Error::Kind::preflightRequiresSchema2);
    // The operation's own request counts too, so the steps must stay below the limit.
    if (static_cast<std::int64_t>(list.size()) >= maximumRequestsPerOperation)
        throw Error::tooManyRequests(std::string(operation), maximumRequestsPerOperation);

    const auto inputs = inputsOf(operation);
    // The sets hold views into the steps' own strings, which live in `steps` for the whole call.
    std::set<std::string_view> stepIDs;
    std::set<std::string_view> outputNames;
    for (const auto& step : list) {
        if (!isValueName(step.id)) throw Error::invalidStepID(step.id);
        if (!stepIDs.insert(step.id).second) throw Error::duplicateStepID(step.id);
        // The count is tested only after the id checks, so a bad or duplicate id is reported
        // before too many outputs.
        if (static_cast<std::int64_t>(step.extract.size()) > maximumOutputsPerStep)
            throw Error::tooManyOutputs(step.id, maximumOutputsPerStep);
        // `extract` is ordered by key, so the fault reported among one step's
        // outputs is always the same one.
        for (const auto& [name, rule] : step.extract) {
            if (!isValueName(name)) throw Error::invalidOutputName(name);
            for (auto input : inputs)
                if (name == input) throw Error::outputShadowsInput(name);
            // outputNames spans every step, so a name produced by step "a" and again by step "b"
            // is rejected here.
            if (!outputNames.insert(name).second) throw Error::duplicateOutputName(name);
        }
    }
}

void validateEndpoint(const EndpointTemplate& endpoint, std::int64_t version) {
    // Exactly one of a literal url and a urlValue: the test throws when both sides agree, for
    // example an empty url with no urlValue (false == false).
    if (!endpoint.url.empty() == endpoint.urlValue.has_value()) throw Error(Error::Kind::invalidEndpoint);
    if (endpoint.urlValue && endpoint.baseURLValue) throw Error(Error::Kind::invalidEndpoint);
    if (endpoint.body && endpoint.form) throw Error(Error::Kind::invalidEndpoint);
    // A suffix needs schema 6, a urlValue to attach to, and a text that isValidURLValueSuffix
    // accepts.
    if (endpoint.urlValueSuffix) {
        if (version < 6) throw Error::requiresSchema6("endpoint.urlValueSuffix");
        if (!endpoint.urlValue || !isValidURLValueSuffix(*endpoint.urlValueSuffix))
            throw Error(Error::Kind::invalidEndpoint);
    }
    // Tested before the schema-3 gate, so a form on a GET endpoint under schema 2 reports
    // formRequiresPOST.
    if (endpoint.form && endpoint.method != HTTPMethod::post) throw Error(Error::Kind::formRequiresPOST);
    if ((endpoint.urlValue || endpoint.form) && version < 3) throw Error(Error::Kind::endpointRequiresSchema3);
    if (endpoint.queryItems) {
        if (version < 4) throw Error::requiresSchema4("queryItems");
        const auto& items = *endpoint.queryItems;
        // At most 32 items; each name is 1 to 64 bytes with no CR, LF or NUL, and each value is at
        // most 1,024 bytes. The explicit length 3 keeps the NUL in the searched set, where a plain
        // literal would end at it.
        if (items.size() > 32) throw Error(Error::Kind::invalidQueryItems);
        for (const auto& item : items) {
            if (item.name.empty() || item.name.size() > 64 || item.value.size() > 1024 ||
                item.name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
                throw Error(Error::Kind::invalidQueryItems);
        }
    }
}

}  // namespace definitionvalidation

namespace {

using namespace definitionvalidation;

void validateSchemaVersion(const DeclarativeSourceDefinition& definition) {
    // Only versions 1 through 6 are accepted; every later version gate assumes this range.
    if (definition.schemaVersion < 1 || definition.schemaVersion > 6)
        throw DeclarativeDefinitionError::unsupportedSchema(definition.schemaVersion);
}

template <class Operation>
void forEachStep(const Operation& operation, const auto& action) {
    // An operation without preflight contributes nothing.
    if (!operation.preflight) return;
    for (const auto& step : *operation.preflight) action(step);
}

// The operations' own endpoints are checked first and the preflight step endpoints after, so a
// fault in a main endpoint is reported first.
void validateEndpoints(const DeclarativeSourceDefinition& definition) {
    const auto v = definition.schemaVersion;
    validateEndpoint(definition.search.endpoint, v);
    if (definition.search.browseEndpoint) validateEndpoint(*definition.search.browseEndpoint, v);
    validateEndpoint(definition.manga.endpoint, v);
    if (definition.latest) {
        validateEndpoint(definition.latest->endpoint, v);
        if (definition.latest->browseEndpoint) validateEndpoint(*definition.latest->browseEndpoint, v);
    }
    validateEndpoint(definition.chapters.endpoint, v);
    // The browse endpoint of updates is forbidden outright in the last phase.
    if (definition.updates) validateEndpoint(definition.updates->endpoint, v);
    validateEndpoint(definition.pages.endpoint, v);

    const auto validateStep = [v](const RequestStepDefinition& step) { validateEndpoint(step.endpoint, v); };
    forEachStep(definition.search, validateStep);
    if (definition.latest) forEachStep(*definition.latest, validateStep);
    if (definition.updates) forEachStep(*definition.updates, validateStep);
    forEachStep(definition.manga, validateStep);
    forEachStep(definition.chapters, validateStep);
    forEachStep(definition.pages, validateStep);
}

}  // namespace

// The step checks come before the endpoint checks, so a step-count or step-name fault wins over an
// endpoint fault in the same definition.
void DeclarativeDefinitionValidator::validate(const DeclarativeSourceDefinition& definition) const {
    validateSchemaVersion(definition);

    const auto v = definition.schemaVersion;
    // Binds the schema version and this validator's two limits, so each call below differs only in
    // list and operation name.
    const auto steps = [&](const std::optional<std::vector<RequestStepDefinition>>& preflight,
                           std::string_view operation) {
        validateRequestSteps(preflight, operation, v, maximumRequestsPerOperation_, maximumOutputsPerStep_);
    };
    // Absent listings still take part: an empty list meets the request limit too.
    static const std::optional<std::vector<RequestStepDefinition>> noSteps;
    steps(definition.search.preflight, "search");
    // The static empty optional gives the conditional an lvalue that outlives the call when the
    // listing is absent.
    steps(definition.latest ? definition.latest->preflight : noSteps, "latest");
    steps(definition.updates ? definition.updates->preflight : noSteps, "updates");
    steps(definition.manga.preflight, "manga");
    steps(definition.chapters.preflight, "chapters");
    steps(definition.pages.preflight, "pages");

    validateEndpoints(definition);
    validateExtractionRules(definition);
    validateMappings(definition);
    validateFiltersAndCollections(definition);
    validateOperationFeatures(definition);
}

}  // namespace karvel
