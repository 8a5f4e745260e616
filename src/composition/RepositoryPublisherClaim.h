#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A repository's claim on a publisher key: the key identifier and the
/// fingerprint of the public key it published under it.
struct RepositoryPublisherClaim {
    std::string keyID;
    /// Lower-case hexadecimal SHA-256 of the raw public key.
    std::string keyFingerprint;

    bool operator==(const RepositoryPublisherClaim&) const = default;

    /// Whether both fields meet their patterns.
    bool isValid() const;

    static RepositoryPublisherClaim fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
