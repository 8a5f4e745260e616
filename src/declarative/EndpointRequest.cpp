/*
 * Turns an EndpointTemplate and named values into a RequestDescriptor. request first requires
 * exactly one URL source and rejects conflicting options. It then builds the URL either from a
 * fetched value (dynamicURL) or by expanding the url template, optionally resolved on a fetched
 * base (templateURL). Sorted map query parameters come before the ordered queryItems, and a form
 * is encoded into the body with a matching content type. Every failure throws
 * SourceError::parseFailed with a fixed message.
 */
#include <algorithm>

#include "contract/SourceError.h"
#include "declarative/EndpointTemplate.h"
#include "declarative/TemplateExpansion.h"
#include "declarative/URLValueSuffix.h"
#include "platform/Text.h"
#include "platform/URL.h"

namespace karvel {

namespace {

[[noreturn]] void fail(const char* details) { throw SourceError::parseFailed(std::string(details)); }

bool isHTTPS(const URL& url) { return text::asciiLowercase(url.scheme()) == "https"; }

// Expanded template text may hold letters of any script; the URL parser reads
// only ASCII, so non-ASCII bytes are percent-encoded as UTF-8 first.
std::optional<URL> parseExpanded(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        // ASCII bytes, including any '%' already present, pass unchanged; each byte from 0x80 up
        // is escaped, so é (UTF-8 C3 A9) becomes %C3%A9.
        if (c < 0x80) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return URL::parse(encoded);
}

// Uses the value named by urlValue as the whole URL. The value must exist, be at most 4096 bytes,
// parse, use https, have a non-empty host and carry no user info or fragment.
URL dynamicURL(const EndpointTemplate& endpoint, const std::map<std::string, std::string>& values) {
    auto entry = values.find(*endpoint.urlValue);
    if (entry == values.end() || entry->second.size() > 4096) fail("Invalid dynamic endpoint URL");
    auto url = URL::parseFetched(entry->second);
    if (!url || !isHTTPS(*url) || !url->host() || url->host()->empty() || url->userInfo() || url->fragment())
        fail("Invalid dynamic endpoint URL");
    std::string text = url->text();
    // The suffix gets exactly one joining character. A suffix starting with '.' drops a trailing
    // slash, so text ending "/list/" with suffix ".json" ends "/list.json". Any other suffix is
    // preceded by a slash unless the text already ends in one.
    if (endpoint.urlValueSuffix) {
        const std::string& suffix = *endpoint.urlValueSuffix;
        if (!isValidURLValueSuffix(suffix)) fail("Invalid endpoint suffix");
        if (suffix.front() == '.') {
            if (!text.empty() && text.back() == '/') text.pop_back();
        } else if (text.empty() || text.back() != '/') {
            text += '/';
        }
        text += suffix;
    }
    auto joined = URL::parse(text);
    if (!joined) fail("Invalid endpoint URL");
    return *joined;
}

URL templateURL(const EndpointTemplate& endpoint, const std::map<std::string, std::string>& values) {
    std::string expanded = expandTemplate(endpoint.url, values, true);
    if (!endpoint.baseURLValue) {
        auto url = parseExpanded(expanded);
        if (!url) fail("Invalid endpoint URL");
        return *url;
    }
    // url is non-empty here, because request rejects an empty url without urlValue, so front() is
    // valid. Rejecting "//" keeps the template from being a network-path reference that would
    // replace the base host on resolution.
    if (endpoint.url.front() != '/' || text::startsWith(endpoint.url, "//")) fail("Invalid dynamic base URL");
    auto entry = values.find(*endpoint.baseURLValue);
    if (entry == values.end()) fail("Invalid dynamic base URL");
    auto base = URL::parseFetched(entry->second);
    if (!base || !isHTTPS(*base) || !base->host() || base->host()->empty() || base->userInfo() || base->query() ||
        base->fragment() || !(base->path().empty() || base->path() == "/"))
        fail("Invalid dynamic base URL");
    auto reference = parseExpanded(expanded);
    if (!reference) fail("Invalid endpoint URL");
    auto resolved = base->resolve(*reference);
    if (!resolved || !resolved->isAbsolute()) fail("Invalid endpoint URL");
    return *resolved;
}

// stable_sort keeps pairs with equal canonical names in their input order.
std::vector<std::pair<std::string, std::string>> sortedByName(std::vector<std::pair<std::string, std::string>> pairs) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return text::compareCanonical(a.first, b.first) < 0; });
    return pairs;
}

}  // namespace

RequestDescriptor EndpointTemplate::request(const std::map<std::string, std::string>& values,
                                            const std::optional<std::string>& sessionID) const {
    // Exactly one of a non-empty url or urlValue must be set. urlValue excludes baseURLValue, and
    // body excludes form.
    bool hasURL = !url.empty();
    if (hasURL == urlValue.has_value() || (urlValue && baseURLValue) || (body && form))
        fail("Invalid endpoint configuration");

    URL requestURL = urlValue ? dynamicURL(*this, values) : templateURL(*this, values);

    std::vector<std::pair<std::string, std::string>> expandedQuery;
    expandedQuery.reserve(query.size());
    for (const auto& [name, value] : query) expandedQuery.emplace_back(name, expandTemplate(value, values, false));
    std::vector<RequestQueryItem> items;
    for (auto& [name, value] : sortedByName(std::move(expandedQuery))) items.push_back({name, std::move(value)});
    // queryItems keep their own order after the sorted map entries, and an item whose expansion is
    // empty is left out.
    if (queryItems)
        for (const auto& item : *queryItems) {
            std::string value = expandTemplate(item.value, values, false);
            if (!value.empty()) items.push_back({item.name, std::move(value)});
        }

    std::map<std::string, std::string> requestHeaders;
    for (const auto& [name, value] : headers) requestHeaders[name] = expandTemplate(value, values, false);

    std::optional<Bytes> requestBody;
    if (body) requestBody = expandTemplate(*body, values, false);
    if (form) {
        if (method != HTTPMethod::post) fail("Form endpoint must use POST");
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [name, value] : *form) pairs.emplace_back(name, expandTemplate(value, values, false));
        std::string encoded;
        for (const auto& [name, value] : sortedByName(std::move(pairs))) {
            if (!encoded.empty()) encoded += '&';
            encoded += percentEncodeUnreserved(name);
            encoded += '=';
            encoded += percentEncodeUnreserved(value);
        }
        // Names are compared in ASCII lowercase, so any spelling of Content-Type matches. An
        // existing value must be the form type; otherwise that type is added.
        auto contentType = std::find_if(requestHeaders.begin(), requestHeaders.end(), [](const auto& header) {
            return text::asciiLowercase(header.first) == "content-type";
        });
        if (contentType != requestHeaders.end()) {
            if (text::lowercase(contentType->second) != "application/x-www-form-urlencoded")
                fail("Invalid form content type");
        } else {
            requestHeaders["Content-Type"] = "application/x-www-form-urlencoded";
        }
        requestBody = std::move(encoded);
    }

    return RequestDescriptor(std::move(requestURL), method, std::move(items), std::move(requestHeaders),
                             std::move(requestBody), timeout, RedirectPolicy::sameAllowedDomain, RetryPolicy::standard(),
                             SourceCachePolicy::useProtocolCachePolicy, RequestKind::data, sessionID);
}

}  // namespace karvel
