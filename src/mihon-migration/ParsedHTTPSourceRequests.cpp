/*
 * Reads the requests of a ParsedHttpSource class from its tokens. collectFunctionBodies runs
 * first, cutting the class body into named top-level segments, because both readers below look
 * functions up by name. readRequestHeaders takes literal headers from the headersBuilder segment
 * and the first headersOf call, and passes every pair through validateRequestHeader's allow-list
 * into one shared table. readGETEndpoint then turns a function's single GET literal into an
 * EndpointTemplate: it substitutes baseUrl and the template parameters, checks the URL, splits off
 * query items and attaches that table when the call passes `headers`. Every refusal throws through
 * unsupported.
 */
#include "mihon-migration/ParsedHTTPSourceRequests.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <set>

#include "mihon-migration/MihonConversionError.h"
#include "mihon-migration/TextOrdering.h"
#include "platform/Text.h"
#include "platform/URL.h"

namespace karvel::mihon {

namespace {

// A function's name is looked for among the 11 tokens after `fun`.
constexpr std::size_t functionNameWindow = 11;
// Values longer than this are refused in validateRequestHeader.
constexpr std::size_t maximumHeaderValueBytes = 4096;

[[noreturn]] void unsupported(std::string message) {
    throw MihonConversionError::unsupportedTemplate(std::move(message));
}

std::string joined(std::string_view a, std::string_view b) {
    std::string text;
    text.reserve(a.size() + b.size());
    text.append(a);
    text.append(b);
    return text;
}

bool isSymbol(const KotlinToken& token, std::string_view text) {
    return token.kind == KotlinTokenKind::symbol && token.text == text;
}

// Replaces non-overlapping matches left to right. The search resumes after each match, so inserted
// text is never rescanned; replacing "aa" with "b" in "aaa" gives "ba". An empty `from` changes
// nothing.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::size_t position = text.find(from);
    if (position == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    while (position != std::string::npos) {
        result.append(text, start, position - start);
        result.append(to);
        start = position + from.size();
        position = text.find(from, start);
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
}

// Both Kotlin template spellings of baseUrl are substituted; callers refuse any '$' that remains
// afterwards.
void replaceBaseURLTemplates(std::string& text, std::string_view baseURL) {
    replaceAll(text, "${baseUrl}", baseURL);
    replaceAll(text, "$baseUrl", baseURL);
}

bool isPlaceholderCharacter(char c) { return text::isASCIIAlphanumeric(c) || c == '_'; }

/// `text` with every placeholder ("{" letter, letters, digits or "_", "}") read as
/// the word "value", so a URL template can be checked as a URL.
std::string withPlaceholdersAsWords(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A placeholder needs '{', a letter, then letters, digits or '_' up to '}'; "{id}/x"
        // becomes "value/x", while "{1}" or "{a-b}" are copied unchanged.
        if (text[i] == '{' && i + 1 < text.size() && text::isASCIILetter(text[i + 1])) {
            std::size_t end = i + 2;
            while (end < text.size() && isPlaceholderCharacter(text[end])) ++end;
            if (end < text.size() && text[end] == '}') {
                result.append("value");
                i = end + 1;
                continue;
            }
        }
        result.push_back(text[i]);
        ++i;
    }
    return result;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Percent-decoded text; nullopt for a broken escape or bytes that are not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result.push_back(text[i]);
            continue;
        }
        // An escape needs two characters after '%'; "%4" at the end of the text fails.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // Two hex digits give one byte, e.g. "%41" becomes 'A' (4 * 16 + 1 = 65).
        result.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // UTF-8 is checked on the whole decoded result, so a multi-byte character split over several
    // escapes is judged as one sequence.
    if (!text::isValidUTF8(result)) return std::nullopt;
    return result;
}

// Splits on '&', then on each piece's first '='. Every piece needs an '=', a non-empty decoded
// name, valid escapes and a name not seen before; "a=1&b=" gives a→1 and b→"" while "a=1&&b=2"
// fails on its empty piece.
std::map<std::string, std::string> readQueryItems(std::string_view function, std::string_view query) {
    std::map<std::string, std::string> items;
    std::set<std::string> seen;
    const std::string failure = joined(function, " has unsupported query items");
    std::size_t start = 0;
    while (true) {
        std::size_t end = query.find('&', start);
        std::string_view piece = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) unsupported(failure);
        auto name = percentDecoded(piece.substr(0, equals));
        auto value = percentDecoded(piece.substr(equals + 1));
        if (!name || !value || name->empty()) unsupported(failure);
        // Duplicates are judged by canonical key, so NFC-equivalent names clash even though the
        // map stores each name as written.
        if (!seen.insert(canonicalKey(*name)).second) unsupported(failure);
        items[std::move(*name)] = std::move(*value);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Braces are checked after decoding, so "%7Bq%7D=1" fails just like "{q}=1"; a placeholder may
    // sit only in a value.
    for (const auto& item : items) {
        if (item.first.find_first_of("{}") != std::string::npos) unsupported(failure);
    }
    return items;
}

}  // namespace

// Only a `fun` at brace depth 0 starts a segment, so nested functions and lambdas stay inside
// their enclosing segment. The name is the first identifier within 11 tokens after fun, held as a
// pointer into classBody.
FunctionSegments collectFunctionBodies(std::span<const KotlinToken> classBody) {
    struct Start {
        std::size_t position;
        const std::string* name;
    };
    std::vector<Start> starts;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < classBody.size(); ++i) {
        const auto& token = classBody[i];
        if (isSymbol(token, "{")) {
            ++depth;
        } else if (isSymbol(token, "}")) {
            if (depth > 0) --depth;
        } else if (depth == 0 && token.text == "fun") {
            const std::size_t end = std::min(i + 1 + functionNameWindow, classBody.size());
            for (std::size_t j = i + 1; j < end; ++j) {
                if (classBody[j].kind == KotlinTokenKind::identifier) {
                    starts.push_back({i, &classBody[j].text});
                    break;
                }
            }
        }
    }
    FunctionSegments segments;
    segments.reserve(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t begin = starts[k].position;
        // Each segment runs from its `fun` to the next top-level fun, and so includes any
        // declarations between them; the last one runs to the end of the body.
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1].position : classBody.size();
        // emplace refuses a repeated name, so a second top-level declaration of the same name
        // throws instead of replacing the first.
        if (!segments.emplace(*starts[k].name, classBody.subspan(begin, end - begin)).second) {
            unsupported("overloaded function " + *starts[k].name);
        }
    }
    return segments;
}

// The returned span views the tokens behind the segments, so it is valid only while those tokens
// live.
std::span<const KotlinToken> requireFunction(std::string_view name, const FunctionSegments& segments) {
    auto found = segments.find(std::string(name));
    if (found == segments.end()) unsupported(joined("missing ", name));
    return found->second;
}

// Matches only the exact six tokens name ( string , string ); a newline, a third argument or a
// non-literal argument gives no match. The bound i + 5 < size keeps i + 5 in range.
std::vector<std::pair<std::string, std::string>> findLiteralPairCalls(std::span<const std::string_view> names,
                                                                      std::span<const KotlinToken> tokens) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i + 5 < tokens.size(); ++i) {
        if (std::find(names.begin(), names.end(), tokens[i].text) == names.end()) continue;
        if (tokens[i + 1].text == "(" && tokens[i + 2].hasStringValue() && tokens[i + 3].text == "," &&
            tokens[i + 4].hasStringValue() && tokens[i + 5].text == ")") {
            pairs.emplace_back(tokens[i + 2].text, tokens[i + 4].text);
        }
    }
    return pairs;
}

void validateRequestHeader(const std::vector<std::pair<std::string, std::string>>& pairs, HeaderTable& table,
                           std::string_view baseURL) {
    static constexpr std::array<std::string_view, 6> allowedNames = {
        "accept", "accept-language", "content-type", "referer", "if-none-match", "if-modified-since"};
    // Seeding from the table's current names, lowercased, makes a name refused when it repeats in
    // any case, whether within one call or across headersBuilder and headersOf.
    std::set<std::string> noted;
    for (const auto& entry : table) noted.insert(text::lowercase(entry.first));
    for (const auto& [name, rawValue] : pairs) {
        std::string value = rawValue;
        replaceBaseURLTemplates(value, baseURL);
        const std::string lowered = text::lowercase(name);
        const bool allowed = std::find(allowedNames.begin(), allowedNames.end(), lowered) != allowedNames.end();
        // Refuses a name outside the list, a repeat, a '$' left after baseUrl substitution, more
        // than 4096 bytes, or CR, LF or NUL; the explicit length 3 keeps the NUL in the searched
        // set.
        if (!allowed || !noted.insert(lowered).second || value.find('$') != std::string::npos ||
            value.size() > maximumHeaderValueBytes || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            unsupported("unsafe or dynamic header " + name);
        }
        if (lowered == "referer") {
            auto url = URL::parse(value);
            if (!url || url->scheme() != "https") unsupported("Referer must be HTTPS");
        }
        // Stored under the name as written, although the repeat check used its lowercase form.
        table[name] = std::move(value);
    }
}

HeaderTable readRequestHeaders(std::span<const KotlinToken> classBody, const FunctionSegments& segments,
                               std::string_view baseURL) {
    HeaderTable table;
    // Every add or set token is counted and compared with the literal pair calls found;
    // add("Accept", "x") followed by add("Referer", url) counts 2 calls but finds 1 pair, and
    // fails.
    if (auto builder = segments.find("headersBuilder"); builder != segments.end()) {
        const auto tokens = builder->second;
        std::size_t calls = 0;
        for (const auto& token : tokens) {
            const auto& text = token.text;
            if (text == "if" || text == "when" || text == "for" || text == "while") {
                unsupported("headersBuilder contains control flow");
            }
            if (text == "add" || text == "set") ++calls;
        }
        static constexpr std::array<std::string_view, 2> names = {"add", "set"};
        auto pairs = findLiteralPairCalls(names, tokens);
        if (pairs.size() != calls) unsupported("headersBuilder contains dynamic headers");
        validateRequestHeader(pairs, table, baseURL);
    }

    auto isText = [](std::string_view text) { return [text](const KotlinToken& token) { return token.text == text; }; };
    // Only the first headersOf in the whole class body is read, wherever it sits.
    auto headersOf = std::find_if(classBody.begin(), classBody.end(), isText("headersOf"));
    if (headersOf == classBody.end()) return table;
    // The call is taken to end at the first ')' after headersOf.
    auto close = std::find_if(headersOf, classBody.end(), isText(")"));
    if (close == classBody.end()) unsupported("headersOf is incomplete");
    // With no '(' before that ')', open equals close and the call has no arguments.
    auto open = std::find_if(headersOf, close, isText("("));
    std::vector<const KotlinToken*> arguments;
    if (open != close) {
        for (auto it = open + 1; it != close; ++it) {
            if (it->kind == KotlinTokenKind::newline || it->text == ",") continue;
            arguments.push_back(&*it);
        }
    }
    // Commas and newlines are dropped first, so arguments alternate name and value;
    // headersOf("Accept", "x") gives two arguments and one pair.
    if (arguments.size() % 2 != 0 ||
        std::any_of(arguments.begin(), arguments.end(), [](const KotlinToken* token) { return !token->hasStringValue(); })) {
        unsupported("headersOf contains dynamic headers");
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < arguments.size(); i += 2) pairs.emplace_back(arguments[i]->text, arguments[i + 1]->text);
    validateRequestHeader(pairs, table, baseURL);
    return table;
}

EndpointTemplate readGETEndpoint(std::string_view function, const FunctionSegments& segments,
                                 std::string_view baseURL, std::span<const TemplateParameter> parameters,
                                 const HeaderTable& headers) {
    const auto segment = requireFunction(function, segments);
    // The URL is the first string token at or after the first GET; with no GET, both searches
    // reach the end and the function is refused.
    auto get = std::find_if(segment.begin(), segment.end(), [](const KotlinToken& token) { return token.text == "GET"; });
    auto literal = std::find_if(get, segment.end(), [](const KotlinToken& token) { return token.hasStringValue(); });
    if (literal == segment.end()) unsupported(joined(function, " must use one literal GET URL"));

    // The call's further arguments run up to its first ")". Only one trailing
    // `headers` is read; anything joined to the literal (a "+ slug") would drop part
    // of the URL, so it needs a person as much as any other argument does.
    auto close = std::find_if(literal + 1, segment.end(), [](const KotlinToken& token) { return isSymbol(token, ")"); });
    const std::string manualReview = joined(function, " has request arguments that require manual review");
    auto comma = std::find_if(literal + 1, close, [](const KotlinToken& token) { return token.text == ","; });
    auto isNewline = [](const KotlinToken& token) { return token.kind == KotlinTokenKind::newline; };
    // Only newlines may sit between the literal and the first comma, or the closing ')' when there
    // is none, so `"a" + slug` is refused.
    if (!std::all_of(literal + 1, comma, isNewline)) unsupported(manualReview);
    bool carriesHeaders = false;
    // After the comma exactly one token besides newlines may follow, and it must be `headers`:
    // GET(url, headers) is accepted, while GET(url, headers, cache) is refused.
    if (comma != close) {
        std::vector<const KotlinToken*> rest;
        for (auto it = comma + 1; it != close; ++it) {
            if (it->text == ",") unsupported(manualReview);
            if (!isNewline(*it)) rest.push_back(&*it);
        }
        if (rest.size() != 1 || rest.front()->text != "headers") unsupported(manualReview);
        carriesHeaders = true;
    }

    std::string text = literal->text;
    replaceBaseURLTemplates(text, baseURL);
    // Each parameter's ${name} and then $name become {placeholder}; parameter page with
    // placeholder p turns "?page=$page" into "?page={p}".
    for (const auto& parameter : parameters) {
        const std::string placeholder = "{" + std::string(parameter.placeholder) + "}";
        replaceAll(text, "${" + std::string(parameter.name) + "}", placeholder);
        replaceAll(text, "$" + std::string(parameter.name), placeholder);
    }
    // Any '$' left here is a template that neither baseUrl nor the parameters cover.
    if (text.find('$') != std::string::npos) unsupported(joined(function, " contains dynamic URL logic"));

    // Only the part before '?' is parsed, with placeholders read as words so that {p} cannot break
    // parsing; the stored url keeps its placeholders.
    const std::size_t questionMark = text.find('?');
    std::string urlPart = text.substr(0, questionMark);
    auto checked = URL::parse(withPlaceholdersAsWords(urlPart));
    if (!checked || checked->scheme() != "https") unsupported(joined(function, " has an invalid URL"));

    EndpointTemplate endpoint;
    endpoint.url = std::move(urlPart);
    // A '?' with nothing after it leaves the query empty.
    if (questionMark != std::string::npos && questionMark + 1 < text.size()) {
        endpoint.query = readQueryItems(function, std::string_view(text).substr(questionMark + 1));
    }
    // Headers are attached only when the GET call passed `headers`.
    if (carriesHeaders) endpoint.headers = headers;
    endpoint.timeout = 30.0;
    return endpoint;
}

}  // namespace karvel::mihon
