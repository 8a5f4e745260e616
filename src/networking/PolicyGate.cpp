#include "networking/PolicyGate.h"
#include "networking/QueryComponent.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "contract/SourceDomainPolicy.h"
#include "contract/SourceError.h"
#include "networking/PrivateNetworkPolicy.h"
#include "platform/Text.h"

namespace karvel {

namespace {

/// Longest header value a source may send, in UTF-8 bytes; fixed, not a policy field.
constexpr std::size_t maximumHeaderValueBytes = 4096;

[[noreturn]] void refuse(PolicyViolation violation) { throw SourceError::policyViolation(std::move(violation)); }

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos || text.find('\n') != std::string_view::npos ||
           text.find('\r') != std::string_view::npos;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Decodes %XX sequences; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}


/// One item of the final query: `text` is what goes out; name and value are what
/// the checks read.
struct QueryItem {
    std::string text;
    std::string name;
    std::string value;
};

bool isHTTPSURLOnAllowedHost(std::string_view value, const std::set<std::string>& allowed, bool originOnly) {
    auto url = URL::parse(value);
    if (!url) return false;
    if (text::lowercase(url->scheme()) != "https") return false;
    if (!url->host() || url->host()->empty()) return false;
    if (url->userInfo()) return false;
    if (originOnly && (!url->path().empty() || url->query() || url->fragment())) return false;
    return PolicyGate::isHost(comparableHost(*url->host()), allowed);
}

void checkHeader(const std::string& name, const std::string& value, const std::set<std::string>& allowedNames,
                 const std::set<std::string>& allowedDomains) {
    std::string lowered = text::lowercase(name);
    if (!allowedNames.contains(lowered)) refuse(PolicyViolation::headerNotAllowed(name));
    if (value.size() > maximumHeaderValueBytes || holdsLineBreakOrNul(value))
        refuse(PolicyViolation::headerValueNotAllowed(name));
    bool acceptable = true;
    if (lowered == "origin") acceptable = isHTTPSURLOnAllowedHost(value, allowedDomains, true);
    else if (lowered == "referer") acceptable = isHTTPSURLOnAllowedHost(value, allowedDomains, false);
    else if (lowered == "x-requested-with") acceptable = text::lowercase(value) == "xmlhttprequest";
    if (!acceptable) refuse(PolicyViolation::headerValueNotAllowed(name));
}

/// The descriptor's headers in one fixed order, so that the reported failure and
/// which of two same-named fields is sent never depend on a container's order:
/// by lower-cased name in byte order, names equal but for case by their bytes.
std::vector<std::pair<const std::string*, const std::string*>> orderedHeaders(
    const std::map<std::string, std::string>& headers) {
    std::vector<std::pair<std::string, std::pair<const std::string*, const std::string*>>> keyed;
    keyed.reserve(headers.size());
    for (const auto& [name, value] : headers) keyed.push_back({text::lowercase(name), {&name, &value}});
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return *a.second.first < *b.second.first;
    });
    std::vector<std::pair<const std::string*, const std::string*>> ordered;
    ordered.reserve(keyed.size());
    for (auto& entry : keyed) ordered.push_back(entry.second);
    return ordered;
}

}  // namespace

/// Every byte outside the unreserved set is encoded, so a name or value can never
/// split or end the query.
void appendQueryComponent(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
}

PolicyGate::PolicyGate(NetworkPolicy policy, std::shared_ptr<SourceRateLimiter> rateLimiter, std::string userAgent,
                       const Clock& clock)
    : policy_(std::move(policy)), rateLimiter_(std::move(rateLimiter)), userAgent_(std::move(userAgent)), clock_(&clock) {}

bool PolicyGate::isHost(std::string_view host, const std::set<std::string>& allowedBy) {
    for (const auto& domain : allowedBy) {
        if (host == domain) return true;
        if (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.')
            return true;
    }
    return false;
}

ValidatedRequest PolicyGate::validate(const RequestDescriptor& descriptor, const SourceManifest& manifest,
                                      const std::optional<SelfHostedServer>& server) const {
    const auto& capabilities = manifest.capabilities;
    // 1–2: capabilities.
    if (!capabilities.contains(SourceCapability::network))
        refuse(PolicyViolation::capabilityNotDeclared(SourceCapability::network));
    if (descriptor.sessionID && !capabilities.contains(SourceCapability::cookies))
        refuse(PolicyViolation::capabilityNotDeclared(SourceCapability::cookies));

    // 3: host.
    const URL& url = descriptor.url;
    if (!url.host() || url.host()->empty()) refuse(PolicyViolation::invalidURL());
    const std::string host = text::lowercase(*url.host());

    // 4: self-hosted server. IP literals compare in one form: "[::1]" and
    // "[0:0::1]" are one server.
    bool toSelfHostedServer = false;
    if (capabilities.contains(SourceCapability::selfHostedServer) && server) {
        std::string serverHost = server->host();
        toSelfHostedServer = !serverHost.empty() && comparableHost(serverHost) == comparableHost(host);
    }

    // 5: scheme.
    const std::string scheme = text::lowercase(url.scheme());
    bool secure = scheme == "https";
    if (!secure && !(toSelfHostedServer && scheme == "http" && PrivateNetworkPolicy::isPrivate(host)))
        refuse(PolicyViolation::insecureTransport());

    // 6: domains.
    std::set<std::string> allowedDomains;
    for (const auto& domain : manifest.allowedDomains) allowedDomains.insert(text::lowercase(domain));
    if (toSelfHostedServer) {
        // The transport compares redirect targets against this entry in the same form.
        allowedDomains.insert(comparableHost(host));
    } else if (!SourceDomainPolicy::isValidDeclaredDomain(host) || !isHost(host, allowedDomains)) {
        refuse(PolicyViolation::domainNotAllowed(host));
    }

    // 7: the method has only GET and POST, so nothing can be refused here.

    // 8: body.
    auto bodyBytes = static_cast<std::int64_t>(descriptor.body ? descriptor.body->size() : 0);
    if (bodyBytes > policy_.maximumRequestBodyBytes())
        refuse(PolicyViolation::bodyTooLarge(bodyBytes, policy_.maximumRequestBodyBytes()));

    // 9: timeout; NaN fails both comparisons.
    if (!(policy_.minimumTimeout() <= descriptor.timeout && descriptor.timeout <= policy_.maximumTimeout()))
        refuse(PolicyViolation::timeoutOutOfRange());

    // 10: attempts.
    auto attempts = descriptor.retryPolicy.maximumAttempts;
    if (attempts < 1 || attempts > 3) refuse(PolicyViolation::tooManyRequests());

    // 11: headers, in the fixed order.
    auto headers = orderedHeaders(descriptor.headers);
    for (const auto& [name, value] : headers)
        checkHeader(*name, *value, policy_.allowedHeaderNames(), allowedDomains);

    // 12: rate limit; from here on the request is counted.
    bool image = descriptor.kind == RequestKind::image;
    rateLimiter_->consume(manifest.id, descriptor.kind,
                          image ? policy_.imageRequestsPerWindow() : policy_.requestsPerWindow(),
                          policy_.rateLimitWindow(), clock_->now());

    // 13: query items and the final URL.
    std::vector<QueryItem> items;
    if (const auto& query = url.query(); query && !query->empty()) {
        std::string_view rest = *query;
        while (true) {
            auto ampersand = rest.find('&');
            std::string_view piece = rest.substr(0, ampersand);
            auto equals = piece.find('=');
            QueryItem item;
            item.text = std::string(piece);
            item.name = percentDecoded(piece.substr(0, equals));
            if (equals != std::string_view::npos) item.value = percentDecoded(piece.substr(equals + 1));
            items.push_back(std::move(item));
            if (ampersand == std::string_view::npos) break;
            rest.remove_prefix(ampersand + 1);
        }
    }
    for (const auto& queryItem : descriptor.queryItems) {
        QueryItem item;
        appendQueryComponent(item.text, queryItem.name);
        item.text.push_back('=');
        appendQueryComponent(item.text, queryItem.value);
        item.name = queryItem.name;
        item.value = queryItem.value;
        items.push_back(std::move(item));
    }
    auto itemCount = static_cast<std::int64_t>(items.size());
    if (itemCount > policy_.maximumQueryItemCount())
        refuse(PolicyViolation::tooManyQueryItems(itemCount, policy_.maximumQueryItemCount()));
    for (const auto& item : items) {
        if (item.name.empty() || static_cast<std::int64_t>(item.name.size()) > policy_.maximumQueryItemNameBytes() ||
            static_cast<std::int64_t>(item.value.size()) > policy_.maximumQueryItemValueBytes() ||
            holdsLineBreakOrNul(item.name) || holdsLineBreakOrNul(item.value))
            refuse(PolicyViolation::queryItemNotAllowed());
    }

    // A query starts at the first "?" and ends at the first "#" after it; neither
    // character can occur earlier in a URI.
    const std::string& original = url.text();
    std::size_t queryStart = original.find_first_of("?#");
    std::size_t fragmentStart = original.find('#', queryStart == std::string::npos ? 0 : queryStart);
    std::string finalText = original.substr(0, queryStart);
    if (!items.empty()) {
        finalText.push_back('?');
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) finalText.push_back('&');
            finalText += items[i].text;
        }
    }
    if (fragmentStart != std::string::npos) finalText.append(original, fragmentStart);
    auto finalURL = URL::parse(finalText);
    if (!finalURL) refuse(PolicyViolation::invalidURL());
    auto urlBytes = static_cast<std::int64_t>(finalText.size());
    if (urlBytes > policy_.maximumURLBytes()) refuse(PolicyViolation::urlTooLong(urlBytes, policy_.maximumURLBytes()));

    // 14: the request to send. Same-named fields (ignoring case) follow one another
    // in the fixed order, so the last of them is the one that goes out.
    URLRequest request(std::move(*finalURL));
    request.method = descriptor.method;
    request.body = descriptor.body;
    request.timeoutInterval = descriptor.timeout;
    request.cachePolicy = descriptor.cachePolicy;
    for (const auto& [name, value] : headers) request.setValue(*value, *name);
    request.removeValue("User-Agent");
    request.headerFields.push_back({"User-Agent", userAgent_});
    if (toSelfHostedServer) request.selfHostedHost = comparableHost(host);

    // 15.
    return ValidatedRequest{std::move(request),       std::move(allowedDomains),
                            descriptor.redirectPolicy, policy_.maximumResponseBytes(),
                            descriptor.retryPolicy,    descriptor.sessionID};
}

}  // namespace karvel
