/*
 * Runs the pages operation. After preflight, one request is sent, its body is parsed, and the
 * records at the records path are mapped to pages in order. When that path selects nothing and a
 * script fallback is set, JSON embedded in the body after the fallback's marker is parsed and
 * mapped instead. Every page must give a URL, or the whole call throws. imageRequest then builds
 * the fetch for each page.
 */
#include "declarative/PagesOperation.h"

#include "contract/SourceError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "declarative/ExtractionTransforms.h"
#include "declarative/FetchedURLResolution.h"
#include "declarative/RuleEvaluation.h"
#include "parsing/EmbeddedJSON.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Cap of 1,048,576 bytes handed to the embedded JSON extraction.
constexpr std::int64_t maximumEmbeddedJSONBytes = 1048576;

// A rule without transforms gets a reference to one shared empty list, so no vector is built per
// record.
const std::vector<ExtractionTransform>& transformsOf(const ExtractionRule& rule) {
    static const std::vector<ExtractionTransform> none;
    return rule.transforms ? *rule.transforms : none;
}

std::vector<SourcePage> mapPages(const std::vector<StructuredRecord>& records, const ExtractionRule& rule,
                                 const OperationValues& values, const URL& finalURL) {
    std::vector<SourcePage> pages;
    pages.reserve(records.size());
    for (const auto& record : records) {
        auto text = scalarText(applyTransforms(evaluateRule(record, rule, values), transformsOf(rule)));
        if (!text || text->empty()) throw SourceError::parseFailed(std::string("Required field is missing"));
        auto imageURL = resolveFetchedURL(finalURL, *text);
        if (!imageURL) throw SourceError::parseFailed(std::string("Invalid page URL"));
        SourcePage page;
        // Pages are numbered from 0 by position, so a body with 3 records yields indexes 0, 1 and
        // 2.
        page.index = static_cast<std::int64_t>(pages.size());
        page.imageURL = std::move(*imageURL);
        page.context.emplace("referer", finalURL.text());
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace

std::vector<SourcePage> runPagesOperation(const DeclarativeMangaSource& source, const std::string& chapterID) {
    const PagesOperationDefinition& operation = source.definition().pages;
    // chapterID is the only value passed in. From here on, the code uses run.values, which is what
    // startRun returns.
    const DeclarativeOperationRun run = source.startRun(OperationValues{{"chapterID", chapterID}}, operation.preflight);
    const NetworkResponse response = source.send(operation.endpoint, run);
    const StructuredDocument document = source.parseResponseDocument(response, operation.format, operation.htmlField);
    const std::vector<StructuredRecord> records = document.records(expandRecordsPath(operation.records, run.values));
    // Matched records use the main page rule; the fallback is tried only when none match.
    if (!records.empty()) return mapPages(records, operation.page.imageURL, run.values, response.finalURL);
    if (!operation.scriptFallback) return {};

    const ScriptJSONPages& fallback = *operation.scriptFallback;
    std::optional<std::string> embedded;
    // Invalid UTF-8 bytes are replaced before the marker search, while valid bodies are searched
    // as they are.
    if (text::isValidUTF8(response.body)) {
        embedded = EmbeddedJSON::extract(response.body, fallback.marker, maximumEmbeddedJSONBytes);
    } else {
        embedded = EmbeddedJSON::extract(text::replacingInvalidUTF8(response.body), fallback.marker, maximumEmbeddedJSONBytes);
    }
    if (!embedded) return {};
    const StructuredDocument script = source.parser().parse(*embedded, DocumentFormat::json, response.finalURL);
    // A records path of exactly "$" is passed on as an empty path.
    const std::string_view path = fallback.records == "$" ? std::string_view() : std::string_view(fallback.records);
    return mapPages(script.records(path), fallback.imageURL, run.values, response.finalURL);
}

RequestDescriptor imageRequest(const DeclarativeMangaSource& source, const SourcePage& page) {
    // Only the session is taken from the context here, so its value limits do not apply.
    const DeclarativeExecutionContext context = source.contextProvider().context(source.manifest());
    RequestDescriptor request = RequestDescriptor::withDefaults(page.imageURL, RequestKind::image);
    std::optional<std::string> referer;
    if (auto entry = page.context.find("referer"); entry != page.context.end()) referer = entry->second;
    else referer = homepageOrigin(source.manifest());
    if (referer) request.headers.emplace("Referer", std::move(*referer));
    request.sessionID = context.sessionID;
    return request;
}

}  // namespace karvel
