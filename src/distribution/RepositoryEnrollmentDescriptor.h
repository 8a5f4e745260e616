#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "distribution/RepositoryEnrollmentRequest.h"
#include "platform/Crypto.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

/// What a user imports to trust one repository: the content of a ".mangarepo"
/// enrollment file and the payload of a repository enrollment link.
struct RepositoryEnrollmentDescriptor {
    /// Only 1 is accepted.
    std::int64_t schemaVersion = 1;
    std::string repositoryID;
    std::string operatorName;
    URL indexURL;
    /// Ascending, without repeats.
    std::vector<std::string> allowedDomains;
    std::string keyID;
    /// The raw Ed25519 public key.
    Bytes publicKey;
    /// The fingerprint of `publicKey`: 64 lower-case hexadecimal digits.
    std::string keyFingerprint;
    /// "https" or "mailto", without user information.
    std::optional<URL> feedbackURL;

    RepositoryEnrollmentDescriptor() = default;
    RepositoryEnrollmentDescriptor(std::int64_t schemaVersion, std::string repositoryID, std::string operatorName,
                                   URL indexURL, std::vector<std::string> allowedDomains, std::string keyID,
                                   Bytes publicKey, std::string keyFingerprint, std::optional<URL> feedbackURL);
    /// Checks the request as an enrollment preview does and describes it, its
    /// domains sorted. A feedback address is never carried over. Throws the
    /// preview's `RepositoryTrustCoordinatorError`.
    explicit RepositoryEnrollmentDescriptor(const RepositoryEnrollmentRequest& request);

    bool operator==(const RepositoryEnrollmentDescriptor&) const = default;

    /// Every key but "feedbackURL" is required; it may be missing or null.
    /// Other keys are ignored.
    static RepositoryEnrollmentDescriptor fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
