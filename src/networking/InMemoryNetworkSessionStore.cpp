/*
 * Keeps each source's authenticated sessions in a map guarded by one mutex. registerSession stores
 * headers and an expiry under a fresh UUID. apply adds those headers, and the stored cookies that
 * match, to an outgoing request. capture folds the Set-Cookie lines of a response into the
 * session, and revoke drops it. apply and capture both refuse a session that is unknown or belongs
 * to another source, and only apply checks the session's expiry.
 */
#include "networking/InMemoryNetworkSessionStore.h"

#include <algorithm>
#include <array>

#include "contract/SourceError.h"
#include "networking/HTTPCookie.h"
#include "platform/Text.h"

namespace karvel {

InMemoryNetworkSessionStore::InMemoryNetworkSessionStore(const Clock& clock, RandomSource& random)
    : clock_(&clock), random_(&random) {}

AuthenticationResult InMemoryNetworkSessionStore::registerSession(const std::string& sourceID,
                                                                  std::map<std::string, std::string> protectedHeaders,
                                                                  std::optional<Date> expiresAt) {
    std::lock_guard lock(mutex_);
    std::string sessionID = randomUUIDString(*random_);
    // Assignment replaces any session already stored under the same ID; the new session starts
    // with no cookies.
    sessions_[sessionID] = Session{sourceID, std::move(protectedHeaders), {}, expiresAt};
    return AuthenticationResult{sessionID, expiresAt};
}

URLRequest InMemoryNetworkSessionStore::apply(const std::string& sessionID, const std::string& sourceID,
                                              URLRequest request) {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(sessionID);
    if (found == sessions_.end() || found->second.sourceID != sourceID) throw SourceError::unauthorized();
    const Date now = clock_->now();
    // A session whose expiry equals now already counts as expired.
    if (found->second.expiresAt && *found->second.expiresAt <= now) {
        sessions_.erase(found);
        throw SourceError::unauthorized();
    }
    const Session& session = found->second;
    for (const auto& [name, value] : session.protectedHeaders) {
        request.setValue(value, name);
        request.sessionFieldNames.push_back(name);
    }

    // Without a host no cookie can match, so the request leaves with its protected headers only.
    if (!request.url.host()) return request;
    const std::string host = comparableHost(*request.url.host());
    const std::string path = request.url.path().empty() ? "/" : request.url.path();
    const bool https = text::lowercase(request.url.scheme()) == "https";

    std::string cookieHeader;
    for (const auto& cookie : session.cookies) {
        std::string_view domain;
        std::string lowered = text::lowercase(cookie.domain);
        domain = lowered;
        while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
        while (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
        // Dots are trimmed from both ends before a label-boundary suffix match: a cookie for
        // "example.com" goes to "api.example.com" but not to "myexample.com".
        bool domainMatches = host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                                                host[host.size() - domain.size() - 1] == '.');
        if (!domainMatches) continue;
        // A plain prefix test on the request path, which counts as "/" when empty.
        if (!path.starts_with(cookie.path)) continue;
        if (cookie.secure && !https) continue;
        // Expired cookies are skipped here but stay stored until a later capture replaces them.
        if (cookie.expiresAt && !(*cookie.expiresAt > now)) continue;
        // Cookies go out in stored order, oldest first, joined as "a=1; b=2".
        if (!cookieHeader.empty()) cookieHeader += "; ";
        cookieHeader += cookie.name;
        cookieHeader += '=';
        cookieHeader += cookie.value;
    }
    if (!cookieHeader.empty()) {
        request.setValue(std::move(cookieHeader), "Cookie");
        request.sessionFieldNames.push_back("Cookie");
    }
    return request;
}

void InMemoryNetworkSessionStore::capture(const std::string& sessionID, const std::string& sourceID,
                                          const HTTPURLResponse& response) {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(sessionID);
    if (found == sessions_.end() || found->second.sourceID != sourceID) throw SourceError::unauthorized();
    // A response without a URL has no host to check cookies against, so none of its cookies are
    // kept.
    if (response.url.text().empty()) return;
    const Date now = clock_->now();
    auto& cookies = found->second.cookies;
    // Each Set-Cookie line is a cookie of its own; never join them first.
    for (const auto& line : response.values("Set-Cookie")) {
        auto cookie = HTTPCookie::parse(line, response.url, now);
        if (!cookie) continue;
        // A new cookie first removes any stored one with the same name, domain and path and is
        // then appended, so a replaced cookie moves to the end and no duplicates remain.
        std::erase_if(cookies, [&](const CookieRecord& record) {
            return record.name == cookie->name && record.domain == cookie->domain && record.path == cookie->path;
        });
        // An already expired cookie, such as one with Max-Age=0, only removes: the old cookie is
        // gone and nothing is added.
        if (!cookie->expiresAt || *cookie->expiresAt > now)
            cookies.push_back({cookie->name, cookie->value, cookie->domain, cookie->path, cookie->secure,
                               cookie->expiresAt});
    }
}

void InMemoryNetworkSessionStore::revoke(const std::string& sessionID, const std::string& sourceID) {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(sessionID);
    // An unknown ID or a session of another source is left alone without an error.
    if (found != sessions_.end() && found->second.sourceID == sourceID) sessions_.erase(found);
}

}  // namespace karvel
