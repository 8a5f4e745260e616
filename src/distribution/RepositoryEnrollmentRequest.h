#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/Crypto.h"
#include "platform/URL.h"

namespace karvel {

/// What a user is asked to enroll: one repository with its signing key. Built
/// unchecked; `RepositoryTrustCoordinator::preview` checks it.
struct RepositoryEnrollmentRequest {
    std::string id;
    std::string operatorName;
    URL indexURL;
    std::set<std::string> allowedDomains;
    std::string keyID;
    /// The raw Ed25519 public key.
    Bytes publicKey;
    std::optional<URL> feedbackURL;

    bool operator==(const RepositoryEnrollmentRequest&) const = default;
};

/// A checked request with its key's fingerprint: what the user is shown and
/// confirms, and what `RepositoryTrustCoordinator::enroll` takes back.
struct RepositoryEnrollmentPreview {
    RepositoryEnrollmentRequest request;
    std::string fingerprint;

    bool operator==(const RepositoryEnrollmentPreview&) const = default;
};

}  // namespace karvel
