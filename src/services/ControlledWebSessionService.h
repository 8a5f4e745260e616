#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "contract/AuthenticationResult.h"
#include "contract/SourceManifest.h"
#include "networking/InMemoryNetworkSessionStore.h"
#include "platform/Date.h"
#include "platform/URL.h"

namespace karvel {

/// What a finished web page yields: the headers the session's later requests
/// carry, and when the session ends (never, when absent).
struct CapturedWebSession {
    std::map<std::string, std::string> protectedHeaders;
    std::optional<Date> expiresAt;
};

/// The host's controlled web view: shows the page, keeps its navigation within
/// the allowed domains, and hands back what it captured or throws.
class ControlledWebSessionPresenting {
public:
    virtual ~ControlledWebSessionPresenting() = default;
    virtual CapturedWebSession present(const URL& url, const std::set<std::string>& allowedDomains) = 0;
};

/// Lets a source obtain a session that only a web page shown to the user can
/// establish, after checking the source's manifest and the start URL.
class ControlledWebSessionService {
public:
    ControlledWebSessionService(std::shared_ptr<ControlledWebSessionPresenting> presenter,
                                std::shared_ptr<InMemoryNetworkSessionStore> sessions)
        : presenter_(std::move(presenter)), sessions_(std::move(sessions)) {}

    /// Throws `SourceError::policyViolation` (capabilities, transport, domain)
    /// before anything is shown, or the presenter's error; registers nothing then.
    AuthenticationResult acquire(const URL& url, const SourceManifest& manifest) const;

private:
    std::shared_ptr<ControlledWebSessionPresenting> presenter_;
    std::shared_ptr<InMemoryNetworkSessionStore> sessions_;
};

}  // namespace karvel
