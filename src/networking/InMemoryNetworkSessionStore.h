#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "contract/AuthenticationResult.h"
#include "networking/NetworkSessionProviding.h"
#include "platform/Crypto.h"
#include "platform/Date.h"

namespace karvel {

/// Authenticated sessions of sources, kept in memory only: for each session its
/// source, protected request headers, the cookies its provider set and an optional
/// expiry. Every operation runs whole under one lock.
class InMemoryNetworkSessionStore final : public NetworkSessionProviding {
public:
    /// The clock and randomness must outlive the store.
    explicit InMemoryNetworkSessionStore(const Clock& clock = systemClock(), RandomSource& random = systemRandom());

    /// Stores a new session under a random upper-case UUID; checks nothing.
    /// (`register` itself is a keyword of the language.)
    AuthenticationResult registerSession(const std::string& sourceID, std::map<std::string, std::string> protectedHeaders,
                                         std::optional<Date> expiresAt);
    /// Throws `SourceError::unauthorized` for an unknown session, one of another
    /// source, or an expired one (which it then forgets).
    URLRequest apply(const std::string& sessionID, const std::string& sourceID, URLRequest request) override;
    void capture(const std::string& sessionID, const std::string& sourceID, const HTTPURLResponse& response) override;
    /// Removes the session when it belongs to this source; otherwise does nothing.
    void revoke(const std::string& sessionID, const std::string& sourceID);

private:
    struct CookieRecord {
        std::string name;
        std::string value;
        std::string domain;
        std::string path;
        bool secure = false;
        std::optional<Date> expiresAt;
    };
    struct Session {
        std::string sourceID;
        std::map<std::string, std::string> protectedHeaders;
        /// Oldest first; no two share name, domain and path.
        std::vector<CookieRecord> cookies;
        std::optional<Date> expiresAt;
    };

    const Clock* clock_;
    RandomSource* random_;
    std::mutex mutex_;
    std::unordered_map<std::string, Session> sessions_;
};

}  // namespace karvel
