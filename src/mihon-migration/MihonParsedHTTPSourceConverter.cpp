/*
 * Turns a Mihon ParsedHttpSource class into a declarative HTML source definition by reading
 * literal selectors and request templates out of its token stream. convert first requires a
 * declarative-candidate analysis with a base URL and a language. It then finds the
 * ParsedHttpSource class body, splits it into function segments, and reads the four GET endpoints
 * and the selector assignments of the parsing functions. Endpoints that splice an identifier
 * straight after the base URL are rewritten to take the whole URL from the value. The definition
 * is validated before it is wrapped in a draft with the analysis's manifest facts and review
 * reasons.
 */
#include "mihon-migration/MihonParsedHTTPSourceConverter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "declarative/DeclarativeDefinitionValidator.h"
#include "declarative/URLValueSuffix.h"
#include "mihon-migration/MihonSourceAnalyzer.h"
#include "mihon-migration/ParsedHTTPSourceRequests.h"
#include "mihon-migration/TokenMatching.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using mihon::FunctionSegments;
using mihon::TemplateParameter;
using Tokens = std::span<const KotlinToken>;

// From a `class` or `object` keyword, its opening brace is looked for within 300
// tokens; from a field name, its statement within 48.
constexpr std::size_t classHeaderWindow = 300;
constexpr std::size_t statementWindow = 48;

// The pairs handed to readGETEndpoint for each operation. The second member of each manga,
// chapters and pages pair is the placeholder that mendURLValueEndpoints later looks for: "id",
// "mangaID" or "chapterID".
constexpr std::array<TemplateParameter, 2> searchParameters = {{{"query", "query"}, {"page", "page"}}};
constexpr std::array<TemplateParameter, 2> mangaParameters = {{{"id", "id"}, {"manga.url", "id"}}};
constexpr std::array<TemplateParameter, 2> chaptersParameters = {{{"mangaID", "mangaID"}, {"manga.url", "mangaID"}}};
constexpr std::array<TemplateParameter, 2> pagesParameters = {{{"chapterID", "chapterID"}, {"chapter.url", "chapterID"}}};

// Every unsupported-construct failure goes through here, so callers always see a
// MihonConversionError of kind unsupportedTemplate.
[[noreturn]] void unsupported(std::string message) {
    throw MihonConversionError::unsupportedTemplate(std::move(message));
}

// All four conditions are needed: convert later dereferences the base URL and the language without
// checking them, and only direct ParsedHttpSource supertypes are converted.
void requireCandidate(const MihonSourceAnalysis& analysis) {
    const auto& supertypes = analysis.supertypes;
    if (analysis.classification != MihonMigrationClassification::declarativeCandidate ||
        std::find(supertypes.begin(), supertypes.end(), "ParsedHttpSource") == supertypes.end() ||
        !analysis.manifestDraft.baseURL || !analysis.manifestDraft.language) {
        throw MihonConversionError::notDeclarativeCandidate();
    }
}

/// The body of the first `class` or `object` that names ParsedHttpSource after a
/// colon before its opening brace. The next-occurrence tables and the brace
/// matches are computed once, so even a stream of unclosed headers stays linear.
std::optional<Tokens> findParsedHttpSourceBody(Tokens tokens) {
    const std::size_t count = tokens.size();
    // nextX[i] is the index of the first brace, colon or ParsedHttpSource token at or after i,
    // with count meaning none. The tables are filled backwards in one pass.
    std::vector<std::uint32_t> nextBrace(count + 1), nextColon(count + 1), nextName(count + 1);
    nextBrace[count] = nextColon[count] = nextName[count] = static_cast<std::uint32_t>(count);
    for (std::size_t i = count; i-- > 0;) {
        const auto& token = tokens[i];
        const auto here = static_cast<std::uint32_t>(i);
        // Only a symbol-kind "{" counts as a brace, so a string literal whose text is "{" is not
        // taken for one.
        nextBrace[i] = token.kind == KotlinTokenKind::symbol && token.text == "{" ? here : nextBrace[i + 1];
        nextColon[i] = token.text == ":" ? here : nextColon[i + 1];
        nextName[i] = token.text == "ParsedHttpSource" ? here : nextName[i + 1];
    }
    std::vector<std::size_t> matches;
    for (std::size_t j = 0; j < count; ++j) {
        // For `class Foo : ParsedHttpSource() {` starting at j, the colon is at j+2, the name at
        // j+3 and the brace at j+6. The brace lies within the window, the colon precedes it, and
        // the name sits between them, so the header qualifies.
        if (tokens[j].text != "class" && tokens[j].text != "object") continue;
        const std::size_t brace = nextBrace[j];
        if (brace >= std::min(j + classHeaderWindow, count)) continue;
        const std::size_t colon = nextColon[j];
        if (colon >= brace || nextName[colon] >= brace) continue;
        // Brace pairs are matched lazily, only once a header qualifies, and the result is reused
        // for every later candidate.
        if (matches.empty()) matches = mihon::matchPairs(tokens, "{", "}", true);
        const std::size_t close = matches[brace];
        // An unclosed brace only skips this header; the scan goes on with the next keyword.
        if (close == mihon::noMatch) continue;
        // The span excludes both braces.
        return tokens.subspan(brace + 1, close - brace - 1);
    }
    return std::nullopt;
}

// Takes the first string-valued token among the tokens requireFunction returns. So a body like `=
// "div.item"` yields div.item, and a body with no string literal fails with the function's name.
std::string readLiteralSelector(std::string_view function, const FunctionSegments& segments) {
    for (const auto& token : mihon::requireFunction(function, segments)) {
        if (token.hasStringValue()) return token.text;
    }
    unsupported(std::string(function) + " must return a literal CSS selector");
}

// literal points into the token span, so it is valid only while those tokens live. index is the
// position of the call's name.
struct LiteralCall {
    const std::string* literal;
    std::size_t index;
};

/// The first `name("literal")` at or after `start`.
std::optional<LiteralCall> findLiteralCall(std::string_view name, std::size_t start, Tokens tokens) {
    // The i + 2 bound keeps the three-token look-ahead inside the span. Only a string token right
    // after "(" matches, so a call whose argument is a variable is passed over.
    for (std::size_t i = start; i + 2 < tokens.size(); ++i) {
        if (tokens[i].text == name && tokens[i + 1].text == "(" && tokens[i + 2].hasStringValue()) {
            return LiteralCall{&tokens[i + 2].text, i};
        }
    }
    return std::nullopt;
}

bool isOneOf(const std::string& text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

/// The rule of the first assignment to one of `names` that reads a literal
/// `select` (or else `selectFirst`) on its own line, with an optional literal `attr`.
std::optional<ExtractionRule> findSelectorAssignment(std::initializer_list<std::string_view> names, Tokens segment) {
    // Looks for `name =` and takes the statement after it up to a newline, ";" or "}", capped at
    // statementWindow tokens from the name.
    for (std::size_t p = 0; p + 1 < segment.size(); ++p) {
        if (!isOneOf(segment[p].text, names) || segment[p + 1].text != "=") continue;
        const std::size_t limit = std::min(p + statementWindow, segment.size());
        std::size_t end = p + 2;
        while (end < limit) {
            const auto& token = segment[end];
            if (token.kind == KotlinTokenKind::newline || token.text == ";" || token.text == "}") break;
            ++end;
        }
        // An assignment with nothing after "=" on its line is skipped, and the search continues.
        if (end <= p + 2) continue;
        const Tokens statement = segment.subspan(p + 2, end - (p + 2));
        auto select = findLiteralCall("select", 0, statement);
        // selectFirst is tried only when the statement holds no literal select call.
        if (!select) select = findLiteralCall("selectFirst", 0, statement);
        if (!select) continue;
        ExtractionRule rule;
        rule.path = *select->literal;
        // attr is searched only after the select call. So `url = element.select("a").attr("href")`
        // gives path a and attribute href; without attr, the rule has no attribute.
        if (auto attr = findLiteralCall("attr", select->index + 1, statement)) rule.attribute = *attr->literal;
        return rule;
    }
    return std::nullopt;
}

ExtractionRule requireSelectorAssignment(std::initializer_list<std::string_view> names, Tokens segment) {
    if (auto rule = findSelectorAssignment(names, segment)) return std::move(*rule);
    // Names are sorted so the message does not depend on argument order: author and authors give
    // "missing static mapping for author/authors".
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    std::string message = "missing static mapping for ";
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) message += "/";
        message += sorted[i];
    }
    unsupported(std::move(message));
}

// Only url and title are required. Each other field stays empty when no literal selector
// assignment is found for any of its spellings.
MangaMapping readMangaMapping(Tokens segment) {
    MangaMapping mapping;
    mapping.id = requireSelectorAssignment({"url"}, segment);
    mapping.title = requireSelectorAssignment({"title"}, segment);
    mapping.authors = findSelectorAssignment({"author", "authors"}, segment);
    mapping.artists = findSelectorAssignment({"artist", "artists"}, segment);
    mapping.description = findSelectorAssignment({"description"}, segment);
    mapping.coverURL = findSelectorAssignment({"thumbnail_url", "thumbnailUrl"}, segment);
    mapping.status = findSelectorAssignment({"status"}, segment);
    mapping.tags = findSelectorAssignment({"genre", "genres"}, segment);
    return mapping;
}

// Only url is required. The chapter language is not read from the page but set to the source's
// language literal.
ChapterMapping readChapterMapping(Tokens segment, const std::string& language) {
    ChapterMapping mapping;
    mapping.id = requireSelectorAssignment({"url"}, segment);
    mapping.title = findSelectorAssignment({"name", "title"}, segment);
    mapping.chapterNumber = findSelectorAssignment({"chapter_number", "chapterNumber"}, segment);
    mapping.volumeNumber = findSelectorAssignment({"volume_number", "volumeNumber"}, segment);
    mapping.scanlator = findSelectorAssignment({"scanlator"}, segment);
    mapping.language.constant = language;
    return mapping;
}

struct PageReading {
    std::string records;
    PageMapping page;
};

// Takes the first literal select anywhere in pageListParse and the first literal attr after it.
// select("img") followed by attr("src") gives records img and image attribute src.
PageReading readPageMapping(Tokens segment) {
    auto select = findLiteralCall("select", 0, segment);
    std::optional<LiteralCall> attr;
    if (select) attr = findLiteralCall("attr", select->index + 1, segment);
    if (!select || !attr) unsupported("pageListParse must map one CSS selection to one image attribute");
    PageReading reading;
    reading.records = *select->literal;
    reading.page.imageURL.attribute = *attr->literal;
    return reading;
}

// The engine percent-encodes every value it puts into a URL template, "/" too, so
// `https://site{id}` with the usual Mihon path ids ("/manga/x") would ask the wrong
// host. Such endpoints take the whole URL from the value instead (a fixed path
// after it becomes the suffix), and the identifiers that feed them are read as
// absolute URLs.
struct URLValueMend {
    // Set once any endpoint has been rewritten to take its URL from a value.
    bool usesURLValue = false;
    // Set once any rewritten endpoint kept a fixed path after the value.
    bool usesSuffix = false;
};

bool mendURLValueEndpoint(EndpointTemplate& endpoint, std::string_view placeholder, const std::string& baseURL,
                          URLValueMend& mend) {
    const std::string prefix = baseURL + "{" + std::string(placeholder) + "}";
    if (!text::startsWith(endpoint.url, prefix)) return false;
    const std::string_view rest = std::string_view(endpoint.url).substr(prefix.size());
    std::optional<std::string> suffix;
    if (!rest.empty()) {
        // A remainder that does not start with "/", or whose rest is not a valid suffix, leaves
        // the endpoint untouched and returns false.
        if (rest.front() != '/' || !isValidURLValueSuffix(rest.substr(1))) return false;
        suffix = std::string(rest.substr(1));
    }
    // url is cleared because urlValue now supplies the whole address.
    endpoint.url.clear();
    endpoint.urlValue = std::string(placeholder);
    endpoint.urlValueSuffix = suffix;
    mend.usesURLValue = true;
    if (suffix) mend.usesSuffix = true;
    return true;
}

// Rules without an attribute are left unchanged.
void readAsAbsoluteURL(ExtractionRule& rule) {
    if (!rule.attribute) return;
    const std::string& attribute = *rule.attribute;
    // The prefix check ignores ASCII case, so ABS:href is not prefixed twice, while href becomes
    // abs:href.
    if (attribute.size() >= 4 && text::asciiLowercase(attribute.substr(0, 4)) == "abs:") return;
    rule.attribute = "abs:" + attribute;
}

void mendURLValueEndpoints(DeclarativeSourceDefinition& definition, const std::string& baseURL) {
    URLValueMend mend;
    // All three endpoints are tried, and mend collects the flags across them.
    const bool manga = mendURLValueEndpoint(definition.manga.endpoint, "id", baseURL, mend);
    const bool chapters = mendURLValueEndpoint(definition.chapters.endpoint, "mangaID", baseURL, mend);
    const bool pages = mendURLValueEndpoint(definition.pages.endpoint, "chapterID", baseURL, mend);
    // The manga and chapters endpoints take manga ids, which come from the search and detail
    // mappings, so those mappings read absolute URLs. The pages endpoint takes chapter ids, which
    // come from the chapter mapping.
    if (manga || chapters) {
        readAsAbsoluteURL(definition.search.manga.id);
        readAsAbsoluteURL(definition.manga.manga.id);
    }
    if (pages) readAsAbsoluteURL(definition.chapters.chapter.id);
    // The lowest schema version that has the fields used.
    if (mend.usesSuffix) {
        // usesSuffix is checked first, because any suffix also set usesURLValue. A definition that
        // was not mended keeps the version convert gave it.
        definition.schemaVersion = 6;
    } else if (mend.usesURLValue) {
        definition.schemaVersion = 3;
    }
}

}  // namespace

// Lexes and analyses the inputs itself, then passes the same tokens to the other overload.
// Analyzer errors propagate unchanged.
MihonConversionDraft MihonParsedHTTPSourceConverter::convert(const std::vector<MihonSourceInput>& inputs) const {
    std::vector<KotlinToken> tokens;
    const auto analysis = MihonSourceAnalyzer().analyze(inputs, tokens);
    return convert(analysis, tokens);
}

MihonConversionDraft MihonParsedHTTPSourceConverter::convert(const MihonSourceAnalysis& analysis,
                                                             std::span<const KotlinToken> tokens) const {
    requireCandidate(analysis);
    // A candidate analysis whose tokens hold no qualifying class body is also reported as not a
    // declarative candidate.
    const auto body = findParsedHttpSourceBody(tokens);
    if (!body) throw MihonConversionError::notDeclarativeCandidate();
    // Both dereferences rely on requireCandidate having checked that the values are present.
    const std::string& baseURL = analysis.manifestDraft.baseURL->text();
    const std::string& language = *analysis.manifestDraft.language;

    // Segments are gathered from the class body only, so functions outside the ParsedHttpSource
    // class are not read.
    const auto segments = mihon::collectFunctionBodies(*body);
    // Headers are read once and shared by all four endpoints.
    const auto headers = mihon::readRequestHeaders(*body, segments, baseURL);
    // All four endpoints are read before any selector, so a request failure is reported ahead of a
    // mapping failure.
    auto searchEndpoint = mihon::readGETEndpoint("searchMangaRequest", segments, baseURL, searchParameters, headers);
    auto mangaEndpoint = mihon::readGETEndpoint("mangaDetailsRequest", segments, baseURL, mangaParameters, headers);
    auto chaptersEndpoint =
        mihon::readGETEndpoint("chapterListRequest", segments, baseURL, chaptersParameters, headers);
    auto pagesEndpoint = mihon::readGETEndpoint("pageListRequest", segments, baseURL, pagesParameters, headers);

    DeclarativeSourceDefinition definition;
    // 1 is the starting version; mendURLValueEndpoints may raise it to 3 or 6.
    definition.schemaVersion = 1;
    definition.search.endpoint = std::move(searchEndpoint);
    definition.search.format = DocumentFormat::html;
    definition.search.records = readLiteralSelector("searchMangaSelector", segments);
    definition.search.manga = readMangaMapping(mihon::requireFunction("mangaFromElement", segments));
    definition.manga.endpoint = std::move(mangaEndpoint);
    definition.manga.format = DocumentFormat::html;
    definition.manga.manga = readMangaMapping(mihon::requireFunction("mangaDetailsParse", segments));
    definition.manga.preserveInputID = false;
    definition.chapters.endpoint = std::move(chaptersEndpoint);
    definition.chapters.format = DocumentFormat::html;
    definition.chapters.records = readLiteralSelector("chapterListSelector", segments);
    definition.chapters.chapter = readChapterMapping(mihon::requireFunction("chapterFromElement", segments), language);
    auto pages = readPageMapping(mihon::requireFunction("pageListParse", segments));
    definition.pages.endpoint = std::move(pagesEndpoint);
    definition.pages.format = DocumentFormat::html;
    definition.pages.records = std::move(pages.records);
    definition.pages.page = std::move(pages.page);
    // Must run after every mapping is set, because it edits the search, manga and chapter id rules
    // in place.
    mendURLValueEndpoints(definition, baseURL);

    // Validation sees the final, mended definition, and its errors propagate out of convert.
    DeclarativeDefinitionValidator().validate(definition);

    MihonConversionDraft draft;
    draft.manifestDraft = analysis.manifestDraft;
    // extractionMappingRequired is dropped, since the mappings it asks for were just built. Every
    // other reason is kept in the analysis's order.
    for (auto reason : analysis.manualReasons) {
        if (reason != MihonManualReason::extractionMappingRequired) draft.reviewReasons.push_back(reason);
    }
    draft.definition = std::move(definition);
    return draft;
}

}  // namespace karvel
