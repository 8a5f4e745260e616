/*
 * Builds, compares and codes RequestDescriptor. Both constructors end in the one that stores the
 * fields as given; the map form first turns its query map into items sorted by composed name.
 * withDefaults supplies the baseline that fromJSON then overrides key by key, and toJSON writes
 * the fields back with defaults spelled out. Equality compares headers and the session by
 * canonical equivalence, and query items in order through their own canonical equality.
 */
#include "contract/RequestDescriptor.h"

#include <algorithm>
#include <utility>

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"
#include "platform/Text.h"

namespace karvel {

RequestDescriptor::RequestDescriptor(URL url, HTTPMethod method,
                                     std::vector<RequestQueryItem> queryItems,
                                     std::map<std::string, std::string> headers,
                                     std::optional<Bytes> body, double timeout,
                                     RedirectPolicy redirectPolicy, RetryPolicy retryPolicy,
                                     SourceCachePolicy cachePolicy, RequestKind kind,
                                     std::optional<std::string> sessionID)
    : url(std::move(url)),
      method(method),
      queryItems(std::move(queryItems)),
      headers(std::move(headers)),
      body(std::move(body)),
      timeout(timeout),
      redirectPolicy(redirectPolicy),
      retryPolicy(std::move(retryPolicy)),
      cachePolicy(cachePolicy),
      kind(kind),
      sessionID(std::move(sessionID)) {}

// Delegates to the main constructor; the map is only read, and sortedQueryItems copies its names
// and values into a new vector.
RequestDescriptor::RequestDescriptor(URL url, HTTPMethod method, const QueryMap& queryItems,
                                     std::map<std::string, std::string> headers,
                                     std::optional<Bytes> body, double timeout,
                                     RedirectPolicy redirectPolicy, RetryPolicy retryPolicy,
                                     SourceCachePolicy cachePolicy, RequestKind kind,
                                     std::optional<std::string> sessionID)
    : RequestDescriptor(std::move(url), method, sortedQueryItems(queryItems), std::move(headers),
                        std::move(body), timeout, redirectPolicy, std::move(retryPolicy),
                        cachePolicy, kind, std::move(sessionID)) {}

// A 30-second timeout, redirects kept to the same allowed domain, a single attempt from
// RetryPolicy::standard, no query, headers or body.
RequestDescriptor RequestDescriptor::withDefaults(URL url, RequestKind kind) {
    return RequestDescriptor(std::move(url), HTTPMethod::get, std::vector<RequestQueryItem>{}, {},
                             std::nullopt, defaultTimeout, RedirectPolicy::sameAllowedDomain,
                             RetryPolicy::standard(), SourceCachePolicy::useProtocolCachePolicy,
                             kind, std::nullopt);
}

// Example: {"b":"2","a":"1"} is held by the map in the order a, b, so the items come out as [a=1,
// b=2].
std::vector<RequestQueryItem> RequestDescriptor::sortedQueryItems(const QueryMap& map) {
    std::vector<RequestQueryItem> items;
    items.reserve(map.size());
    for (const auto& [name, value] : map) items.push_back({name, value});
    // The map already holds byte order, which is the composed order for composed
    // names; the stable sort only moves names written in another normal form.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return text::compareCanonical(a.name, b.name) < 0;
    });
    return items;
}

// queryItems compare element by element, so the same items in another order make two requests
// unequal.
bool RequestDescriptor::operator==(const RequestDescriptor& other) const {
    return url == other.url && method == other.method && queryItems == other.queryItems &&
           sameTextMap(headers, other.headers) && body == other.body &&
           timeout == other.timeout && redirectPolicy == other.redirectPolicy &&
           retryPolicy == other.retryPolicy && cachePolicy == other.cachePolicy &&
           kind == other.kind && sameText(sessionID, other.sessionID);
}

namespace {

// Tries the list form first and swallows any JSONDecodingError from it, then decodes the object
// form instead, so the error from that second read is what the caller sees when neither form fits.
std::vector<RequestQueryItem> decodeQueryItems(const JSONField& field) {
    try {
        return field.list<RequestQueryItem>(RequestQueryItem::fromJSON);
    } catch (const JSONDecodingError&) {
        // Not a list of items: the map form, whose error is the one reported.
    }
    // Object form: the names are sorted by composed form, as in the map constructor.
    return RequestDescriptor::sortedQueryItems(field.textMap());
}

}  // namespace

RequestDescriptor RequestDescriptor::fromJSON(const JSONField& field) {
    // url is read without optional, so unlike every other key it cannot be left out.
    auto url = field["url"].url();
    // Starts from the defaults with kind data; each key below replaces one default only when it is
    // present.
    auto request = withDefaults(std::move(url), RequestKind::data);
    if (auto method = field.optional("method")) {
        request.method = method->enumeration<HTTPMethod>(httpMethodFromRaw);
    }
    // Uses contains rather than optional, so a null "queryItems" is decoded, and fails, instead of
    // falling back to the default.
    if (field.contains("queryItems")) request.queryItems = decodeQueryItems(field["queryItems"]);
    if (auto headers = field.optional("headers")) request.headers = headers->textMap();
    // The body is carried as Base64 text and stored as the decoded bytes.
    if (auto body = field.optional("body")) request.body = body->base64();
    if (auto timeout = field.optional("timeout")) request.timeout = timeout->number();
    if (auto redirect = field.optional("redirectPolicy")) {
        request.redirectPolicy = redirect->enumeration<RedirectPolicy>(redirectPolicyFromRaw);
    }
    if (auto retry = field.optional("retryPolicy")) request.retryPolicy = RetryPolicy::fromJSON(*retry);
    if (auto cache = field.optional("cachePolicy")) {
        request.cachePolicy = cache->enumeration<SourceCachePolicy>(sourceCachePolicyFromRaw);
    }
    if (auto kind = field.optional("kind")) {
        request.kind = kind->enumeration<RequestKind>(requestKindFromRaw);
    }
    if (auto session = field.optional("sessionID")) request.sessionID = session->string();
    return request;
}

JSONValue RequestDescriptor::toJSON() const {
    JSONValue::Array items;
    items.reserve(queryItems.size());
    for (const auto& item : queryItems) items.push_back(item.toJSON());
    // The four always-written keys come first, and the rest follow in a fixed order.
    JSONObjectBuilder object({{"url", url.text()},
                              {"method", rawValue(method)},
                              {"queryItems", JSONValue(std::move(items))},
                              {"headers", encodeTextMap(headers)}});
    // An absent body is omitted rather than written, which fromJSON reads back as no body.
    if (body) object.set("body", base64Encode(*body));
    object.set("timeout", timeout);
    object.set("redirectPolicy", rawValue(redirectPolicy));
    object.set("retryPolicy", retryPolicy.toJSON());
    object.set("cachePolicy", rawValue(cachePolicy));
    object.set("kind", rawValue(kind));
    object.setIfPresent("sessionID", sessionID);
    return std::move(object).build();
}

}  // namespace karvel
