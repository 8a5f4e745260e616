#include "networking/BoundedRequestDelegate.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "contract/SourceError.h"
#include "networking/PolicyGate.h"
#include "networking/PrivateNetworkPolicy.h"
#include "networking/URLError.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using SteadyClock = std::chrono::steady_clock;

/// An attempt may last this many times its timeout in all. The timeout is an idle
/// timer, so a server that sends a byte now and then could otherwise hold a request
/// for as long as the size limit lasts. Four times leaves an honest transfer that
/// pauses near the idle limit a few times room to finish, and still bounds a
/// request of the longest allowed timeout (60 s) to four minutes.
constexpr double attemptTimeoutFactor = 4;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string_view withoutOptionalWhitespace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

/// The same address without user information, which libcurl would send as credentials.
URL withoutUserInfo(const URL& url) {
    if (!url.userInfo()) return url;
    const std::string& text = url.text();
    auto authority = text.find("//");
    if (authority == std::string::npos) return url;
    authority += 2;
    auto authorityEnd = text.find_first_of("/?#", authority);
    auto at = text.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
    if (at == std::string::npos || at < authority) return url;
    auto stripped = URL::parse(text.substr(0, authority) + text.substr(at + 1));
    return stripped ? *stripped : url;
}

/// The private blocks, and 0.0.0.0/8 on top: a connection to the unspecified
/// address reaches the local machine.
bool isInternalIPv4(std::uint32_t address) {
    return (address >> 24) == 0 || PrivateNetworkPolicy::isPrivateIPv4(address);
}

/// Loopback, private, link-local or unspecified, for IPv4, IPv6 and IPv4 inside IPv6.
bool isInternalAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return isInternalIPv4(ntohl(v4->sin_addr.s_addr));
    }
    if (address->sa_family != AF_INET6) return true;
    const auto* bytes = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
    bool firstTenZero = true;
    for (int i = 0; i < 10; ++i) firstTenZero = firstTenZero && bytes[i] == 0;
    std::uint32_t embedded = (std::uint32_t(bytes[12]) << 24) | (std::uint32_t(bytes[13]) << 16) |
                             (std::uint32_t(bytes[14]) << 8) | bytes[15];
    if (firstTenZero && bytes[10] == 0xFF && bytes[11] == 0xFF) return isInternalIPv4(embedded);  // ::ffff:a.b.c.d
    if (firstTenZero && bytes[10] == 0 && bytes[11] == 0) {
        // ::, ::1 and the old IPv4-compatible form ::a.b.c.d.
        return embedded <= 1 || isInternalIPv4(embedded);
    }
    if ((bytes[0] & 0xFE) == 0xFC) return true;                         // fc00::/7 unique local
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) return true;     // fe80::/10 link-local
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0xC0) return true;     // fec0::/10 site-local
    return false;
}

bool isLoopbackIPv4(const sockaddr* address) {
    return address->sa_family == AF_INET &&
           ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) == INADDR_LOOPBACK;
}

/// Scheme, host and port, in the forms in which they compare.
struct Origin {
    std::string scheme;
    std::string host;
    int port;

    explicit Origin(const URL& url)
        : scheme(text::lowercase(url.scheme())),
          host(url.host() ? comparableHost(*url.host()) : std::string()),
          port(url.port().value_or(scheme == "http" ? 80 : 443)) {}

    bool operator==(const Origin&) const = default;
};

/// RFC 9110 section 5.5: a CR or NUL inside a received field value becomes a space,
/// so that no caller meets a line break where a value should be.
std::string receivedFieldValue(std::string_view text) {
    std::string value(text);
    for (char& c : value)
        if (c == '\r' || c == '\0') c = ' ';
    return value;
}

bool isRedirectStatus(std::int64_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

/// The state of one hop, shared with libcurl's callbacks on the calling thread.
struct BoundedRequestDelegate::Hop {
    BoundedRequestDelegate* owner;
    const URLRequest* request;
    std::string host;
    /// Connections go to 127.0.0.1 by a test mapping, and may go nowhere else.
    bool mapped = false;
    /// The hop goes to the self-hosted host that the gate recorded.
    bool mayReachInternalAddresses = false;
    bool refusedAddress = false;

    std::int64_t status = 0;
    std::vector<HTTPHeaderField> fields;
    bool headComplete = false;
    Bytes body;
    std::optional<URLRequest> next;
    std::exception_ptr failure;

    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t uploaded = 0;
    curl_off_t downloaded = 0;

    void touch() { lastActivity = SteadyClock::now(); }
};

struct BoundedRequestDelegate::HopOutcome {
    std::optional<TransportResponse> response;
    std::optional<URLRequest> next;
};

namespace {

int onProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& hop = *static_cast<BoundedRequestDelegate::Hop*>(context);
    if (downloaded != hop.downloaded || uploaded != hop.uploaded) {
        hop.downloaded = downloaded;
        hop.uploaded = uploaded;
        hop.touch();
    }
    return 0;
}

curl_socket_t onOpenSocket(void* context, curlsocktype, curl_sockaddr* address) {
    auto& hop = *static_cast<BoundedRequestDelegate::Hop*>(context);
    const sockaddr* target = &address->addr;
    bool allowed = hop.mapped ? isLoopbackIPv4(target) : hop.mayReachInternalAddresses || !isInternalAddress(target);
    if (!allowed) {
        hop.refusedAddress = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace

BoundedRequestDelegate::BoundedRequestDelegate(RedirectPolicy policy, const std::set<std::string>& allowedDomains,
                                               std::int64_t maximumResponseBytes,
                                               const URLSessionTransport::TestingOptions& testing)
    : policy_(policy), allowedDomains_(allowedDomains), maximumResponseBytes_(maximumResponseBytes), testing_(testing) {}

TransportResponse BoundedRequestDelegate::send(const URLRequest& request, const CancellationToken& cancellation) {
    // Session headers reach the transport without passing the gate: a line break
    // here would let one field inject others.
    for (const auto& field : request.headerFields) {
        if (holdsLineBreakOrNul(field.name))
            throw SourceError::policyViolation(PolicyViolation::headerNotAllowed(field.name));
        if (holdsLineBreakOrNul(field.value))
            throw SourceError::policyViolation(PolicyViolation::headerValueNotAllowed(field.name));
    }
    URLRequest current = request;
    current.url = withoutUserInfo(request.url);
    originHost_ = current.url.host() ? comparableHost(*current.url.host()) : std::string();
    // Clamped so that no timeout, not even one the gate never saw, overflows the clock.
    const double seconds = std::isnan(request.timeoutInterval) ? 0 : std::clamp(request.timeoutInterval, 0.0, 86'400.0);
    const auto timeout = std::chrono::duration<double>(seconds);
    attemptDeadline_ = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(timeout * attemptTimeoutFactor);
    while (true) {
        // A token cancelled before a hop starts sends nothing more.
        if (cancellation.isCancelled()) throw URLError(URLError::Code::cancelled, "cancelled");
        HopOutcome outcome = perform(current, cancellation);
        if (!outcome.next) return std::move(*outcome.response);
        ++followedRedirects_;
        current = std::move(*outcome.next);
    }
}

BoundedRequestDelegate::HopOutcome BoundedRequestDelegate::perform(const URLRequest& request,
                                                                   const CancellationToken& cancellation) {
    Hop hop;
    hop.owner = this;
    hop.request = &request;
    const Origin origin(request.url);
    hop.host = origin.host;
    const int port = origin.port;
    std::vector<std::string> connectTo;
    for (const auto& mapping : testing_.loopbackMappings) {
        if (comparableHost(mapping.host) == hop.host && mapping.port == port) {
            hop.mapped = true;
            std::string name = hop.host.find(':') == std::string::npos ? hop.host : "[" + hop.host + "]";
            connectTo.push_back(name + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(mapping.loopbackPort));
        }
    }
    hop.mayReachInternalAddresses = request.selfHostedHost && *request.selfHostedHost == hop.host;

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) throw URLError(URLError::Code::other, "cannot start a transfer");
    CURL* handle = easy.get();
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, request.url.text().c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy ignores every proxy variable of the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    auto idleLimit = std::chrono::duration<double>(request.timeoutInterval);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::ceil(std::max(request.timeoutInterval, 0.001) * 1000)));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &BoundedRequestDelegate::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &BoundedRequestDelegate::onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &onOpenSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &hop);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &hop);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    std::unique_ptr<curl_slist, ListDeleter> fields;
    auto append = [&](const std::string& line) {
        curl_slist* extended = curl_slist_append(fields.get(), line.c_str());
        if (!extended) throw URLError(URLError::Code::other, "out of memory");
        fields.release();
        fields.reset(extended);
    };
    for (const auto& field : request.headerFields) {
        // libcurl drops "Name:" but sends "Name;" as the field with an empty value.
        append(field.value.empty() ? field.name + ";" : field.name + ": " + field.value);
    }
    append("Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, fields.get());

    if (request.method == HTTPMethod::post) {
        static const char empty[] = "";
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body ? request.body->size() : 0));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body ? request.body->data() : empty);
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    std::unique_ptr<curl_slist, ListDeleter> connectList;
    for (const auto& entry : connectTo) {
        curl_slist* extended = curl_slist_append(connectList.get(), entry.c_str());
        if (!extended) throw URLError(URLError::Code::other, "out of memory");
        connectList.release();
        connectList.reset(extended);
    }
    if (connectList) curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connectList.get());
    if (!testing_.authorityFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, testing_.authorityFile.c_str());

    CURLM* multi = curl_multi_init();
    if (!multi) throw URLError(URLError::Code::other, "cannot start a transfer");
    curl_multi_add_handle(multi, handle);
    struct MultiGuard {
        CURLM* multi;
        CURL* easy;
        ~MultiGuard() {
            curl_multi_remove_handle(multi, easy);
            curl_multi_cleanup(multi);
        }
    } guard{multi, handle};

    CURLcode result = CURLE_OK;
    hop.touch();
    while (true) {
        if (cancellation.isCancelled()) throw URLError(URLError::Code::cancelled, "cancelled");
        int running = 0;
        CURLMcode status = curl_multi_perform(multi, &running);
        if (status != CURLM_OK) throw URLError(URLError::Code::other, curl_multi_strerror(status));
        bool done = false;
        int remaining = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &remaining)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) break;
        // The timeout is an idle timeout: it runs from the last byte moved, and from
        // the start while connecting. The whole attempt has a deadline as well.
        const auto now = SteadyClock::now();
        if (now - hop.lastActivity > idleLimit || now >= attemptDeadline_)
            throw URLError(URLError::Code::timedOut, "timed out");
        auto wait = std::min<SteadyClock::duration>(testing_.pollInterval, attemptDeadline_ - now);
        auto waitMilliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long long>(waitMilliseconds, 1)), nullptr);
    }

    if (hop.next) return HopOutcome{std::nullopt, std::move(hop.next)};
    if (hop.failure) std::rethrow_exception(hop.failure);
    if (result != CURLE_OK) {
        if (hop.refusedAddress && result == CURLE_COULDNT_CONNECT)
            throw SourceError::policyViolation(PolicyViolation::domainNotAllowed(hop.host));
        std::string details = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(result));
        throw URLError(urlErrorCode(result), std::move(details));
    }
    if (!hop.headComplete) throw SourceError::unknown("Missing HTTP response");
    HTTPURLResponse response(hop.status, request.url, std::move(hop.fields));
    return HopOutcome{TransportResponse{std::move(hop.body), std::move(response)}, std::nullopt};
}

std::size_t BoundedRequestDelegate::onHeader(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& hop = *static_cast<Hop*>(context);
    std::size_t length = size * count;
    hop.touch();
    // Trailer fields after a chunked body are not part of the head.
    if (hop.headComplete) return length;
    std::string_view line(buffer, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        hop.fields.clear();
        hop.status = 0;
        auto space = line.find(' ');
        if (space != std::string_view::npos) {
            auto code = line.substr(space + 1, 3);
            std::from_chars(code.data(), code.data() + code.size(), hop.status);
        }
        return length;
    }
    if (line.empty()) {
        // An interim 1xx head is followed by the real one.
        if (hop.status >= 100 && hop.status < 200) {
            hop.fields.clear();
            hop.status = 0;
            return length;
        }
        hop.headComplete = true;
        return hop.owner->headReceived(hop) ? length : 0;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        // An obsolete folded line continues the previous field.
        if (!hop.fields.empty()) {
            hop.fields.back().value += ' ';
            hop.fields.back().value += receivedFieldValue(withoutOptionalWhitespace(line));
        }
        return length;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    hop.fields.push_back({std::string(line.substr(0, colon)), receivedFieldValue(withoutOptionalWhitespace(line.substr(colon + 1)))});
    return length;
}

std::size_t BoundedRequestDelegate::onBody(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& hop = *static_cast<Hop*>(context);
    std::size_t length = size * count;
    hop.touch();
    std::int64_t total = static_cast<std::int64_t>(hop.body.size()) + static_cast<std::int64_t>(length);
    std::int64_t maximum = hop.owner->maximumResponseBytes_;
    if (total > maximum) {
        // The chunk that passes the limit is not kept.
        hop.failure = std::make_exception_ptr(
            SourceError::policyViolation(PolicyViolation::responseTooLarge(total, maximum)));
        return 0;
    }
    hop.body.append(buffer, length);
    return length;
}

bool BoundedRequestDelegate::headReceived(Hop& hop) {
    if (isRedirectStatus(hop.status)) {
        if (auto next = redirectToFollow(hop)) {
            if (followedRedirects_ >= maximumFollowedRedirects) {
                hop.failure = std::make_exception_ptr(URLError(URLError::Code::other, "too many redirects"));
                return false;
            }
            // A followed redirect's body is never read: only the final head counts.
            hop.next = std::move(next);
            return false;
        }
    }
    if (std::optional<std::string> announced = [&]() -> std::optional<std::string> {
            for (const auto& field : hop.fields)
                if (headerNamesEqual(field.name, "Content-Length")) return field.value;
            return std::nullopt;
        }()) {
        std::int64_t length = -1;
        auto [end, error] = std::from_chars(announced->data(), announced->data() + announced->size(), length);
        bool wellFormed = error == std::errc() && end == announced->data() + announced->size();
        if (wellFormed && length > maximumResponseBytes_) {
            hop.failure = std::make_exception_ptr(
                SourceError::policyViolation(PolicyViolation::responseTooLarge(length, maximumResponseBytes_)));
            return false;
        }
    }
    return true;
}

std::optional<URLRequest> BoundedRequestDelegate::redirectToFollow(const Hop& hop) const {
    std::optional<std::string> location;
    for (const auto& field : hop.fields) {
        if (headerNamesEqual(field.name, "Location")) {
            location = field.value;
            break;
        }
    }
    if (!location || originHost_.empty() || policy_ == RedirectPolicy::deny) return std::nullopt;
    auto reference = URL::parseFetched(*location);
    if (!reference) return std::nullopt;
    auto target = hop.request->url.resolve(*reference);
    if (!target || !target->host() || target->host()->empty()) return std::nullopt;
    const Origin targetOrigin(*target);
    const std::string& targetHost = targetOrigin.host;
    if (targetOrigin.scheme != "https") return std::nullopt;
    bool follow = policy_ == RedirectPolicy::sameAllowedDomain
                      ? targetHost == originHost_ && PolicyGate::isHost(targetHost, allowedDomains_)
                      : PolicyGate::isHost(targetHost, allowedDomains_);
    if (!follow) return std::nullopt;

    URLRequest next = *hop.request;
    next.url = withoutUserInfo(*target);
    if (targetOrigin != Origin(hop.request->url)) {
        // Credentials are for the origin they were made for, as in every current
        // HTTP client: a hop to another scheme, host or port goes without them,
        // and without every field the session step added.
        for (std::string_view name : {"Authorization", "Proxy-Authorization", "Cookie"}) next.removeValue(name);
        for (const auto& name : next.sessionFieldNames) next.removeValue(name);
        next.sessionFieldNames.clear();
    }
    if (hop.status != 307 && hop.status != 308 && next.method == HTTPMethod::post) {
        next.method = HTTPMethod::get;
        next.body.reset();
        next.removeValue("Content-Type");
    }
    return next;
}

}  // namespace karvel
