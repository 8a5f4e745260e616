/*
 * Turns the yes-or-no checks of isAcceptable into the single invalidConfiguration error, so
 * callers never learn which rule failed.
 */
#include "distribution/SourceRepositoryConfigurationValidator.h"

#include "contract/SourceDomainPolicy.h"
#include "distribution/SourceRepositoryClientError.h"
#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "networking/PolicyGate.h"
#include "packaging/SourceIdentifierRule.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Returns false at the first failed rule. A legacy unsigned policy needs nothing beyond the shared
// rules, while a signed one also needs a valid key identifier.
bool isAcceptable(const SourceRepositoryConfiguration& configuration) {
    if (!matchesSourceIdentifierPattern(configuration.id)) return false;
    const URL& url = configuration.indexURL;
    if (!text::equalsIgnoringASCIICase(url.scheme(), "https")) return false;
    if (!url.host() || url.host()->empty()) return false;
    if (url.userInfo() || url.fragment()) return false;
    if (configuration.allowedDomains.empty()) return false;
    for (const auto& domain : configuration.allowedDomains)
        if (!SourceDomainPolicy::isValidDeclaredDomain(domain)) return false;
    // Only the host is lower-cased; the declared domains are compared as stored.
    if (!PolicyGate::isHost(text::lowercase(*url.host()), configuration.allowedDomains)) return false;
    if (const auto* policy = std::get_if<SourceRepositoryConfiguration::Signed>(&configuration.trustPolicy))
        return TrustedRepositoryKeyPolicy::isValidKeyID(policy->requiredKeyID);
    return true;
}

}  // namespace

void SourceRepositoryConfigurationValidator::validate(const SourceRepositoryConfiguration& configuration) const {
    if (!isAcceptable(configuration)) throw SourceRepositoryClientError::invalidConfiguration();
}

}  // namespace karvel
