#pragma once

#include "distribution/SourceRepositoryConfiguration.h"

namespace karvel {

/// Decides whether a repository configuration is acceptable at all; everything
/// that talks to a repository, enrolls or keeps one runs it first.
class SourceRepositoryConfigurationValidator {
public:
    /// Throws `SourceRepositoryClientError::invalidConfiguration()` for the first
    /// broken rule, without saying which: the identifier pattern; an "https"
    /// index address (scheme in any case) with a host and no user information or
    /// fragment; at least one domain, each a valid declared domain; the index
    /// host, lower-cased, equal to or below one of them; for a signed policy, a
    /// key identifier of the key-identifier rule.
    void validate(const SourceRepositoryConfiguration& configuration) const;
};

}  // namespace karvel
