/*
 * Checks a source's request for a session that a web page must establish. Only when every check
 * passes does it show the page through the presenter and register the captured headers and expiry
 * in the session store under the manifest's id. Each refusal throws through refuse, which never
 * returns, so nothing is shown after a failed check.
 */
#include "services/ControlledWebSessionService.h"

#include "contract/SourceError.h"
#include "networking/PolicyGate.h"
#include "platform/Text.h"

namespace karvel {

namespace {

[[noreturn]] void refuse(PolicyViolation violation) { throw SourceError::policyViolation(std::move(violation)); }

}  // namespace

AuthenticationResult ControlledWebSessionService::acquire(const URL& url, const SourceManifest& manifest) const {
    if (!manifest.capabilities.contains(SourceCapability::webSession)) {
        refuse(PolicyViolation::capabilityNotDeclared(SourceCapability::webSession));
    }
    if (!manifest.capabilities.contains(SourceCapability::cookies)) {
        refuse(PolicyViolation::capabilityNotDeclared(SourceCapability::cookies));
    }
    if (text::asciiLowercase(url.scheme()) != "https") refuse(PolicyViolation::insecureTransport());
    if (!url.host()) refuse(PolicyViolation::insecureTransport());

    // The host and the allowed domains are both lower-cased before PolicyGate compares them, and
    // the presenter receives the same lower-cased set.
    const std::string host = text::lowercase(*url.host());
    std::set<std::string> allowedDomains;
    for (const auto& domain : manifest.allowedDomains) allowedDomains.insert(text::lowercase(domain));
    if (!PolicyGate::isHost(host, allowedDomains)) refuse(PolicyViolation::domainNotAllowed(host));

    const CapturedWebSession captured = presenter_->present(url, allowedDomains);
    return sessions_->registerSession(manifest.id, captured.protectedHeaders, captured.expiresAt);
}

}  // namespace karvel
