#pragma once

#include <optional>
#include <string>

#include "distribution/RepositoryEnrollmentRequest.h"
#include "distribution/TrustedRepositoryKeyProviding.h"
#include "distribution/TrustedRepositoryRecord.h"
#include "distribution/TrustedRepositoryRegistry.h"
#include "platform/Date.h"

namespace karvel {

/// The one place that enrolls a repository (trusts its key and records it) and
/// revokes it again. It holds no state of its own: copies share the key store
/// and the registry, which must outlive them. Nothing is held across calls into
/// them, so other callers may act between its steps.
class RepositoryTrustCoordinator {
public:
    RepositoryTrustCoordinator(TrustedRepositoryKeyManaging& keyStore, TrustedRepositoryRegistry& registry)
        : keyStore_(&keyStore), registry_(&registry) {}

    /// Checks the operator name, then the repository configuration (signed with
    /// the request's key identifier), then the key, and returns the request with
    /// its key's fingerprint. Touches neither store nor registry. Throws
    /// `invalidOperatorName`, `invalidConfiguration` or `invalidKey`.
    RepositoryEnrollmentPreview preview(const RepositoryEnrollmentRequest& request) const;

    /// Enrolls what the user confirmed: trusts the key, then records the
    /// repository. Enrolling the same facts again returns the first record
    /// without a write; anything that would silently change an enrollment or a
    /// trusted key is refused. Nothing is looked at without confirmation.
    TrustedRepositoryRecord enroll(const RepositoryEnrollmentPreview& preview, bool userConfirmed,
                                   Date enrolledAt) const;

    /// Removes the record, then its key unless another enrolled repository
    /// still uses it. An unknown identifier is no error.
    void revoke(const std::string& repositoryID, bool userConfirmed) const;

    std::optional<TrustedRepositoryRecord> record(const std::string& repositoryID) const;

private:
    TrustedRepositoryKeyManaging* keyStore_;
    TrustedRepositoryRegistry* registry_;
};

/// `preview` of a coordinator made for this one call over an empty in-memory
/// key store and a memory-only registry, for checks that need no enrollment
/// state (the enrollment descriptors); nothing is stored or loaded.
RepositoryEnrollmentPreview previewRepositoryEnrollment(const RepositoryEnrollmentRequest& request);

}  // namespace karvel
