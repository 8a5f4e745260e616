/*
 * Classifies one Mihon extension from its Kotlin text alone. The inputs are size-checked and lexed
 * into one joined token stream. The class declaration with a known source supertype, or else the
 * first declaration, supplies the body from which function names and literal properties are read.
 * Function names give operation coverage, and identifiers and string literals across the whole
 * stream give features. Coverage, features and the base URL produce the manual reasons, and any
 * blocking reason forces manualAdapterRequired. The same results fill the manifest draft.
 * Declaration bodies are spans into the stream, so the stream must stay unchanged while they are
 * read.
 */
#include "mihon-migration/MihonSourceAnalyzer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "contract/SourceDomainPolicy.h"
#include "contract/SourceIdentifierConvention.h"
#include "mihon-migration/KotlinLexer.h"
#include "mihon-migration/TextOrdering.h"
#include "platform/Text.h"
#include "platform/URL.h"

namespace karvel {

namespace {

using Feature = MihonFeature;
using Reason = MihonManualReason;

// A class counts as a recognised source only when one of its supertype identifiers equals an entry
// here exactly. This decides both which declaration is chosen and whether
// sourcePatternNotRecognized is added.
constexpr std::array<std::string_view, 7> knownSourceSupertypes = {
    "Source", "HttpSource", "ParsedHttpSource", "CatalogueSource", "DelegatedHttpSource", "KeiSource", "Madara"};
// "Source" and "CatalogueSource" are recognised above but absent here. A class whose only
// supertypes are those can reach assisted at best, never declarativeCandidate.
constexpr std::array<std::string_view, 5> declarativeSupertypes = {
    "HttpSource", "ParsedHttpSource", "DelegatedHttpSource", "KeiSource", "Madara"};

// Only gathered as evidence. Search coverage itself uses its own rule in operationCoverage.
constexpr std::array<std::string_view, 5> searchFunctions = {
    "searchManga", "searchMangaRequest", "searchMangaParse", "getSearchMangaList", "fetchSearchManga"};
constexpr std::array<std::string_view, 5> mangaDetailsFunctions = {
    "getMangaDetails", "mangaDetailsParse", "getMangaByUrl", "fetchMangaDetails", "fetchMangaUpdate"};
constexpr std::array<std::string_view, 4> chaptersFunctions = {
    "getChapterList", "chapterListParse", "fetchChapterList", "fetchMangaUpdate"};
constexpr std::array<std::string_view, 3> pagesFunctions = {"getPageList", "pageListParse", "fetchPageList"};
// Any of these names among the body's functions adds customImageHandling. That feature leads to
// the blocking customImageAlgorithm reason.
constexpr std::array<std::string_view, 4> imageFunctions = {"imageRequest", "getImageUrl", "imageUrlParse",
                                                            "decodeImage"};

struct FeatureWord {
    std::string_view word;
    Feature feature;
};

/// The lower-cased identifier words of the features detected from identifiers alone.
constexpr std::array<FeatureWord, 33> featureWords = {{
    {"json", Feature::jsonAPI},
    {"jsonobject", Feature::jsonAPI},
    {"jsonarray", Feature::jsonAPI},
    {"gson", Feature::jsonAPI},
    {"moshi", Feature::jsonAPI},
    {"document", Feature::htmlParsing},
    {"element", Feature::htmlParsing},
    {"select", Feature::htmlParsing},
    {"cssquery", Feature::htmlParsing},
    {"preferences", Feature::preferences},
    {"sharedpreferences", Feature::preferences},
    {"preference", Feature::preferences},
    {"cookie", Feature::cookies},
    {"cookies", Feature::cookies},
    {"cookiejar", Feature::cookies},
    {"login", Feature::authentication},
    {"authenticate", Feature::authentication},
    {"credentials", Feature::authentication},
    {"cloudflareinterceptor", Feature::cloudflareOrWebChallenge},
    {"webview", Feature::cloudflareOrWebChallenge},
    {"challenge", Feature::cloudflareOrWebChallenge},
    {"interceptor", Feature::customNetworkInterceptor},
    {"okhttpclient", Feature::customNetworkInterceptor},
    {"intercept", Feature::customNetworkInterceptor},
    {"cipher", Feature::dynamicRequestSigning},
    {"messagedigest", Feature::dynamicRequestSigning},
    {"hmac", Feature::dynamicRequestSigning},
    {"encrypt", Feature::dynamicRequestSigning},
    {"decrypt", Feature::dynamicRequestSigning},
    {"context", Feature::androidDependency},
    {"activity", Feature::androidDependency},
    {"intent", Feature::androidDependency},
    {"android", Feature::androidDependency},
}};

// Must stay equal to the byte length of the longest featureWords entry. A longer word added
// without raising it is skipped by the length checks in detectFeatures and never matches.
constexpr std::size_t longestFeatureWord = 21;  // "cloudflareinterceptor"

/// The features as bits, so each identifier is looked at once.
class FeatureSet {
public:
    // Each feature's raw value must stay below 32 for its bit to fit in bits_.
    void insert(Feature feature) { bits_ |= 1u << static_cast<unsigned>(feature); }
    bool contains(Feature feature) const { return (bits_ & (1u << static_cast<unsigned>(feature))) != 0; }
    /// Sorted by raw value: the declaration order.
    std::vector<Feature> sorted() const {
        std::vector<Feature> features;
        // Walks raw values 0 through stringInterpolation's, so features are listed only up to that
        // value.
        for (unsigned i = 0; i <= static_cast<unsigned>(Feature::stringInterpolation); ++i) {
            if ((bits_ & (1u << i)) != 0) features.push_back(static_cast<Feature>(i));
        }
        std::sort(features.begin(), features.end());
        return features;
    }

private:
    std::uint32_t bits_ = 0;
};

using text::isASCII;

/// The root-locale lower-case form in its canonical (NFC) composition. ASCII texts
/// take the short road; they lower-case the same way under ICU.
void lowercaseKey(std::string_view text, std::string& out) {
    // The ASCII path reuses out's storage, which matters because detectFeatures calls this once
    // per identifier and literal with the same buffer.
    if (isASCII(text)) {
        out.assign(text);
        text::asciiLowercaseInPlace(out);
    } else {
        out = text::nfc(text::lowercase(text));
    }
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view text) {
    return std::find(table.begin(), table.end(), text) != table.end();
}

bool hasAny(const std::vector<std::string>& supertypes, const auto& table) {
    return std::any_of(supertypes.begin(), supertypes.end(),
                       [&](const std::string& supertype) { return contains(table, supertype); });
}

bool startsWithHTTPSIgnoringCase(std::string_view text) {
    static constexpr std::string_view prefix = "https:";
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

/// The URL when it is one and its scheme, lower-cased, is "https"; nothing else is checked.
std::optional<URL> httpsURL(std::string_view text) {
    if (!startsWithHTTPSIgnoringCase(text)) return std::nullopt;
    return URL::parse(text);
}

std::vector<MihonSourceAnalyzer::ClassDeclaration>::const_iterator sourceClass(
    const std::vector<MihonSourceAnalyzer::ClassDeclaration>& declarations) {
    // The first declaration, in keyword order, with any known source supertype. With none, the
    // first declaration is used. An empty list returns end(), so callers dereference only when
    // declarations exist.
    auto found = std::find_if(declarations.begin(), declarations.end(), [](const auto& declaration) {
        return hasAny(declaration.supertypes, knownSourceSupertypes);
    });
    return found != declarations.end() ? found : declarations.begin();
}

struct Coverage {
    MihonOperationCoverage coverage;
    bool complete() const { return coverage.search && coverage.mangaDetails && coverage.chapters && coverage.pages; }
};

Coverage operationCoverage(const std::set<std::string>& functions) {
    auto has = [&](std::string_view name) { return functions.count(std::string(name)) > 0; };
    auto hasAnyOf = [&](const auto& table) { return std::any_of(table.begin(), table.end(), has); };
    Coverage result;
    auto& coverage = result.coverage;
    // Search needs one complete entry point or both halves of the request/parse pair. A body with
    // only searchMangaRequest leaves search false, although the name still appears in evidence.
    coverage.search = has("searchManga") || has("getSearchMangaList") || has("fetchSearchManga") ||
                      (has("searchMangaRequest") && has("searchMangaParse"));
    coverage.mangaDetails = hasAnyOf(mangaDetailsFunctions);
    coverage.chapters = hasAnyOf(chaptersFunctions);
    coverage.pages = hasAnyOf(pagesFunctions);
    auto collect = [&](const auto& table) {
        for (auto name : table) {
            if (has(name)) coverage.evidence.emplace_back(name);
        }
    };
    collect(searchFunctions);
    collect(mangaDetailsFunctions);
    collect(chaptersFunctions);
    collect(pagesFunctions);
    // Sorting and unique remove names listed in two tables. For example, fetchMangaUpdate is
    // collected from both the details and the chapters tables but appears once.
    std::sort(coverage.evidence.begin(), coverage.evidence.end());
    coverage.evidence.erase(std::unique(coverage.evidence.begin(), coverage.evidence.end()), coverage.evidence.end());
    return result;
}

/// Every feature, read in one pass over the identifiers and one over the literals.
FeatureSet detectFeatures(const std::vector<KotlinToken>& stream, const std::set<std::string>& functions) {
    FeatureSet features;
    bool graphQLLiteral = false;
    bool graphQLIdentifier = false;
    bool authenticationLiteral = false;
    bool authenticationIdentifier = false;
    std::string lowered;

    for (const auto& token : stream) {
        if (token.kind == KotlinTokenKind::identifier) {
            const std::string& text = token.text;
            // Exact, case-sensitive match against "GraphQL", compared after NFC for non-ASCII
            // identifiers. Once found, later identifiers skip the check.
            if (!graphQLIdentifier) {
                graphQLIdentifier = isASCII(text) ? text == "GraphQL" : text::nfc(text) == "GraphQL";
            }
            // No word is longer than 21 bytes, and lower-casing ASCII keeps the length.
            if (text.size() > longestFeatureWord && isASCII(text)) continue;
            lowercaseKey(text, lowered);
            // A non-ASCII identifier's byte length can change when lower-cased, so its length is
            // checked only after lowercaseKey.
            if (lowered.size() > longestFeatureWord) continue;
            for (const auto& entry : featureWords) {
                // Matches the whole lower-cased identifier, not a part of it. "JsonObject" matches
                // "jsonobject", while "jsonParser" matches nothing.
                if (entry.word == lowered) {
                    if (entry.feature == Feature::authentication) {
                        authenticationIdentifier = true;
                    } else {
                        features.insert(entry.feature);
                    }
                }
            }
        } else if (token.kind == KotlinTokenKind::stringLiteral) {
            const std::string& text = token.text;
            // Any '$' in the literal's text counts as interpolation, whether or not it starts a
            // template.
            if (text.find('$') != std::string::npos) features.insert(Feature::stringInterpolation);
            lowercaseKey(text, lowered);
            if (lowered.find("graphql") != std::string::npos) graphQLLiteral = true;
            // The literal must be exactly "authorization" after lower-casing, or contain "bearer "
            // with its trailing space. "Bearer token" counts; "bearer" alone does not.
            if (lowered == "authorization" || lowered.find("bearer ") != std::string::npos) {
                authenticationLiteral = true;
            }
        }
    }
    if (graphQLLiteral || graphQLIdentifier) features.insert(Feature::graphql);
    if (authenticationLiteral || authenticationIdentifier) features.insert(Feature::authentication);
    // Image handling comes from the function names of the chosen class body, while every other
    // feature comes from the whole token stream.
    for (auto name : imageFunctions) {
        if (functions.count(std::string(name)) > 0) features.insert(Feature::customImageHandling);
    }
    return features;
}

std::vector<Reason> determineManualReasons(bool hasClass, const std::vector<std::string>& supertypes,
                                           bool coverageComplete, const FeatureSet& features,
                                           const std::optional<std::string>& baseURLLiteral,
                                           const std::optional<URL>& draftBaseURL) {
    // These two reasons are always present, so manualReasons is never empty.
    std::vector<Reason> reasons = {Reason::contentMetadataReview, Reason::extractionMappingRequired};
    if (!hasClass || !hasAny(supertypes, knownSourceSupertypes)) reasons.push_back(Reason::sourcePatternNotRecognized);
    if (!coverageComplete) reasons.push_back(Reason::missingRequiredOperation);
    // A baseUrl literal that is not an https URL gives dynamicBaseURL. No literal at all gives
    // missingBaseURL instead.
    if (baseURLLiteral) {
        if (!draftBaseURL) reasons.push_back(Reason::dynamicBaseURL);
    } else {
        reasons.push_back(Reason::missingBaseURL);
    }
    if (features.contains(Feature::customNetworkInterceptor)) reasons.push_back(Reason::customNetworkInterceptor);
    if (features.contains(Feature::cloudflareOrWebChallenge)) reasons.push_back(Reason::providerChallengeFlow);
    if (features.contains(Feature::dynamicRequestSigning)) reasons.push_back(Reason::dynamicRequestSigning);
    if (features.contains(Feature::customImageHandling)) reasons.push_back(Reason::customImageAlgorithm);
    if (features.contains(Feature::androidDependency)) reasons.push_back(Reason::androidRuntimeDependency);
    // Sorted by raw value so the list's order does not depend on the order of the pushes above.
    std::sort(reasons.begin(), reasons.end());
    reasons.erase(std::unique(reasons.begin(), reasons.end()), reasons.end());
    return reasons;
}

// Any one of these reasons makes analyze classify the source as manualAdapterRequired, whatever
// its coverage.
bool isBlocking(Reason reason) {
    switch (reason) {
    case Reason::androidRuntimeDependency:
    case Reason::customImageAlgorithm:
    case Reason::customNetworkInterceptor:
    case Reason::dynamicRequestSigning:
    case Reason::providerChallengeFlow:
    case Reason::sourcePatternNotRecognized: return true;
    default: return false;
    }
}

std::vector<std::string> allowedDomains(const std::vector<KotlinToken>& stream) {
    std::vector<std::string> domains;
    for (const auto& token : stream) {
        if (token.kind != KotlinTokenKind::stringLiteral) continue;
        auto url = httpsURL(token.text);
        // Skips literals that are not https URLs or have no host, such as "https:" followed by
        // nothing.
        if (!url || !url->host() || url->host()->empty()) continue;
        std::string host = text::lowercase(*url->host());
        // Hosts are taken from every string literal in the stream, not only the class body. Each
        // host is lower-cased before the policy check.
        if (SourceDomainPolicy::isValidDeclaredDomain(host)) domains.push_back(std::move(host));
    }
    mihon::sortUniqueCanonical(domains);
    return domains;
}

// Returns a copy of the mapped literal, or nothing when the key is absent.
std::optional<std::string> property(const std::map<std::string, std::string>& properties, const char* name) {
    auto found = properties.find(name);
    if (found == properties.end()) return std::nullopt;
    return found->second;
}

}  // namespace

MihonSourceAnalysis MihonSourceAnalyzer::analyze(const std::vector<MihonSourceInput>& inputs) const {
    // The token stream is local and discarded. Callers that go on to convert use the two-argument
    // overload instead.
    std::vector<KotlinToken> stream;
    return analyze(inputs, stream);
}

MihonSourceAnalysis MihonSourceAnalyzer::analyze(const std::vector<MihonSourceInput>& inputs,
                                                 std::vector<KotlinToken>& stream) const {
    if (inputs.empty()) throw MihonSourceAnalyzerError::noInput();
    // Exactly maximumInputs inputs (128) are accepted, and 129 throw.
    if (static_cast<std::int64_t>(inputs.size()) > maximumInputs) {
        throw MihonSourceAnalyzerError::tooManyInputs(maximumInputs);
    }
    // The running total throws as soon as it passes the limit, before any file is lexed. A total
    // of exactly 16,777,216 bytes is allowed.
    std::int64_t total = 0;
    for (const auto& input : inputs) {
        total += static_cast<std::int64_t>(input.contents.size());
        if (total > maximumAggregateBytes) throw MihonSourceAnalyzerError::aggregateInputTooLarge(maximumAggregateBytes);
    }

    // Lexed straight into the caller's buffer: a survey of many sources hands the
    // same one in each time, so its memory is reused instead of asked for per file.
    stream.clear();
    // Tokens are joined in input order. A lexer error from any input propagates and leaves the
    // stream partly filled.
    for (const auto& input : inputs)
        KotlinLexer::tokenizeAppending(input.contents, KotlinLexer::standardMaximumBytes,
                                       KotlinLexer::standardMaximumTokens, stream);

    const auto declarations = readSourceClassDeclarations(stream);
    MihonSourceAnalysis analysis;
    // Without a class, functions and properties are read from the whole stream.
    std::span<const KotlinToken> body = stream;
    const bool hasClass = !declarations.empty();
    if (hasClass) {
        const auto& declaration = *sourceClass(declarations);
        analysis.className = declaration.name;
        analysis.supertypes = declaration.supertypes;
        // body is a view into stream, which must not change until the function reads and property
        // reads below are done.
        body = declaration.body;
    }

    const auto functions = collectFunctionNames(body);
    const auto properties = readLiteralProperties(body);
    const Coverage coverage = operationCoverage(functions);
    const FeatureSet features = detectFeatures(stream, functions);

    auto baseURLLiteral = property(properties, "baseUrl");
    // "baseUrl" wins when both spellings are present.
    if (!baseURLLiteral) baseURLLiteral = property(properties, "baseURL");
    std::optional<URL> draftBaseURL;
    if (baseURLLiteral) draftBaseURL = httpsURL(*baseURLLiteral);

    analysis.manualReasons =
        determineManualReasons(hasClass, analysis.supertypes, coverage.complete(), features, baseURLLiteral, draftBaseURL);
    if (std::any_of(analysis.manualReasons.begin(), analysis.manualReasons.end(), isBlocking)) {
        analysis.classification = MihonMigrationClassification::manualAdapterRequired;
    } else if (coverage.complete() && draftBaseURL && hasClass && hasAny(analysis.supertypes, declarativeSupertypes)) {
        analysis.classification = MihonMigrationClassification::declarativeCandidate;
    } else {
        analysis.classification = MihonMigrationClassification::assisted;
    }

    auto& draft = analysis.manifestDraft;
    // network is always granted. The other capabilities follow their detected features one for
    // one.
    draft.capabilities.insert(SourceCapability::network);
    if (features.contains(Feature::cookies)) draft.capabilities.insert(SourceCapability::cookies);
    if (features.contains(Feature::preferences)) draft.capabilities.insert(SourceCapability::preferences);
    if (features.contains(Feature::authentication)) draft.capabilities.insert(SourceCapability::authentication);
    if (features.contains(Feature::cloudflareOrWebChallenge)) draft.capabilities.insert(SourceCapability::webSession);
    if (features.contains(Feature::customImageHandling)) draft.capabilities.insert(SourceCapability::imageProcessing);

    draft.name = property(properties, "name");
    draft.language = property(properties, "lang");
    // Prefers the name literal, then the class name, then "unknown". For example, an object with
    // no name property but class name "Foo" yields an identifier built from "Foo".
    const std::string identifierName = draft.name ? *draft.name : analysis.className ? *analysis.className : "unknown";
    draft.idCandidate = SourceIdentifierConvention::identifier(draft.language, identifierName);
    draft.baseURL = std::move(draftBaseURL);
    // Domains come from the whole stream, so literals outside the chosen class also count.
    draft.allowedDomains = allowedDomains(stream);

    analysis.operationCoverage = coverage.coverage;
    analysis.features = features.sorted();
    analysis.inputPaths.reserve(inputs.size());
    for (const auto& input : inputs) analysis.inputPaths.push_back(input.path);
    // Input paths are sorted, so the report's path list does not depend on the order of inputs.
    mihon::sortCanonical(analysis.inputPaths);
    return analysis;
}

MihonMigrationBatchReport MihonSourceAnalyzer::analyzeBatch(
    const std::vector<std::vector<MihonSourceInput>>& groups) const {
    std::vector<MihonSourceAnalysis> analyses;
    analyses.reserve(groups.size());
    // Each group gets a fresh token stream. An error from any analysis propagates and no report is
    // returned.
    for (const auto& group : groups) analyses.push_back(analyze(group));
    return MihonMigrationBatchReport::summarizing(std::move(analyses));
}

}  // namespace karvel
