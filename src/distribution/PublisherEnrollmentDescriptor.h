#pragma once

#include <cstdint>
#include <string>

#include "platform/Crypto.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// Which signing key a source publisher uses, so that packages signed with it
/// can be accepted from an install link.
struct PublisherEnrollmentDescriptor {
    /// Only 1 is accepted.
    std::int64_t schemaVersion = 1;
    std::string keyID;
    /// The raw Ed25519 public key.
    Bytes publicKey;
    /// The developer name the publisher's manifests bear; may be empty.
    std::string developerName;

    bool operator==(const PublisherEnrollmentDescriptor&) const = default;

    /// All four keys are required, "publicKey" is standard Base64; other keys
    /// are ignored.
    static PublisherEnrollmentDescriptor fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

/// A checked publisher descriptor with its key's fingerprint.
struct PublisherEnrollmentPreview {
    PublisherEnrollmentDescriptor descriptor;
    std::string fingerprint;

    bool operator==(const PublisherEnrollmentPreview&) const = default;
};

}  // namespace karvel
