/*
 * Runs a declarative definition as a MangaSource. The constructor validates the definition once.
 * Each requesting operation then builds a run with startRun, which merges the context into its
 * inputs and runs the preflight steps. It then sends its endpoint with send, parses the response
 * with the app's parser and maps the records. search and latest go through runSearchOperation;
 * chapters, pages, updates, collection and image requests go to functions that are each handed
 * this source. Members are only read after construction.
 */
#include "declarative/DeclarativeMangaSource.h"

#include "contract/PaidChapterSignal.h"
#include "contract/SourceError.h"
#include "declarative/ChaptersOperation.h"
#include "declarative/CollectionOperation.h"
#include "declarative/DeclarativeDefinitionValidator.h"
#include "declarative/MangaRecordMapping.h"
#include "declarative/PagesOperation.h"
#include "declarative/Preflight.h"
#include "declarative/SearchOperation.h"
#include "declarative/UpdatesFeed.h"

namespace karvel {

DeclarativeMangaSource::DeclarativeMangaSource(SourceManifest manifest, DeclarativeSourceDefinition definition,
                                               std::shared_ptr<SourceNetworkServing> network,
                                               AppOwnedDocumentParser parser,
                                               std::shared_ptr<DeclarativeContextProviding> contextProvider)
    : manifest_(std::move(manifest)),
      definition_(std::move(definition)),
      network_(std::move(network)),
      parser_(parser),
      contextProvider_(std::move(contextProvider)) {
    // Uses the default limits; when this throws, construction fails, so no source holds a
    // definition that failed validation.
    DeclarativeDefinitionValidator().validate(definition_);
}

DeclarativeOperationRun DeclarativeMangaSource::startRun(
    OperationValues baseValues, const std::optional<std::vector<RequestStepDefinition>>& preflight) const {
    // The provider is asked once per run, and a bad context throws before any preflight or network
    // request.
    LoadedExecutionContext context = loadExecutionContext(baseValues, manifest_, *contextProvider_);
    DeclarativeOperationRun run;
    // The session id is read here and moved out only on the next line; swapping the two lines
    // would hand preflight an emptied value.
    run.values = runPreflight(*this, preflight, std::move(context.values), context.sessionID);
    run.sessionID = std::move(context.sessionID);
    return run;
}

NetworkResponse DeclarativeMangaSource::send(const EndpointTemplate& endpoint,
                                             const DeclarativeOperationRun& run) const {
    // The endpoint is expanded with the run's values and session and executed for this source's
    // manifest.
    return network_->execute(endpoint.request(run.values, run.sessionID), manifest_);
}

StructuredDocument DeclarativeMangaSource::parseResponseDocument(const NetworkResponse& response,
                                                                 DocumentFormat format,
                                                                 const std::optional<std::string>& htmlField) const {
    StructuredDocument document = parser_.parse(response.body, format, response.finalURL);
    if (!htmlField) return document;
    ExtractionRule fieldRule;
    fieldRule.path = *htmlField;
    // The field is read from the root record with a path-only rule.
    StructuredValue value = document.record(std::nullopt).value(fieldRule);
    const auto* fragment = std::get_if<std::string>(&value);
    // Only a text value is accepted; any other value throws parseFailed naming the field.
    if (!fragment) throw SourceError::parseFailed("HTML field not found: " + *htmlField);
    // The fragment is parsed as HTML against the same final URL as the outer response.
    return parser_.parse(*fragment, DocumentFormat::html, response.finalURL);
}

SearchPage DeclarativeMangaSource::search(const std::string& query, const std::vector<SourceFilter>& filters,
                                          std::int64_t page) {
    return runSearchOperation(*this, definition_.search, query, filters, page);
}

SearchPage DeclarativeMangaSource::latest(std::int64_t page) {
    // A definition without latest makes this operation unsupported.
    if (!definition_.latest) throw SourceError::unsupportedOperation();
    // latest reuses the search pipeline with an empty query and no filters.
    return runSearchOperation(*this, *definition_.latest, std::string(), {}, page);
}

SourceManga DeclarativeMangaSource::manga(const std::string& id) {
    const MangaOperationDefinition& operation = definition_.manga;
    // "id" is the only input, matching what the validator forbids manga step outputs to reuse.
    const DeclarativeOperationRun run = startRun(OperationValues{{"id", id}}, operation.preflight);
    const NetworkResponse response = send(operation.endpoint, run);
    const StructuredDocument document = parser_.parse(response.body, operation.format, response.finalURL);
    // The record path is taken as written: unlike records paths, it is not expanded.
    const StructuredRecord record =
        operation.record ? document.record(std::string_view(*operation.record)) : document.record(std::nullopt);
    std::optional<std::string> preservedID;
    // With preserveInputID the caller's id goes to the mapping; otherwise nullopt is passed.
    if (operation.preserveInputID) preservedID = id;
    return mapManga(record, operation.manga, response.finalURL, run.values, preservedID);
}

std::vector<SourceChapter> DeclarativeMangaSource::chapters(const std::string& mangaID) {
    return runChaptersOperation(*this, mangaID);
}

std::vector<SourcePage> DeclarativeMangaSource::pages(const std::string& chapterID) {
    return runPagesOperation(*this, chapterID);
}

SearchPage DeclarativeMangaSource::updates(std::int64_t page) { return runUpdatesFeed(*this, page); }

bool DeclarativeMangaSource::offersUpdates() const { return definition_.updates.has_value(); }

bool DeclarativeMangaSource::hidesPaidChapters() const {
    return PaidChapterSignal::hidesPaidChapters(definition_.chapters.records);
}

std::vector<SourceCollection> DeclarativeMangaSource::collections() {
    std::vector<SourceCollection> result;
    // A definition without collections yields an empty list, not an error.
    if (!definition_.collections) return result;
    result.reserve(definition_.collections->size());
    for (const auto& collection : *definition_.collections) result.push_back({collection.id, collection.title});
    return result;
}

SearchPage DeclarativeMangaSource::collection(const std::string& id, std::int64_t page) {
    return runCollectionOperation(*this, id, page);
}

std::vector<SourceFilterDefinition> DeclarativeMangaSource::availableFilters() {
    // Returns a copy; absent filters become an empty list.
    return definition_.filters.value_or(std::vector<SourceFilterDefinition>{});
}

// The page context argument is not used.
RequestDescriptor DeclarativeMangaSource::prepareImageRequest(const SourcePage& page, const PageContext&) {
    return imageRequest(*this, page);
}

}  // namespace karvel
