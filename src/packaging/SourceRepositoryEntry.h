#pragma once

#include <optional>
#include <string>

#include "contract/SemanticVersion.h"
#include "packaging/SourceRepositorySummary.h"
#include "platform/Crypto.h"
#include "platform/Date.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// One published version of one source in a repository index.
struct SourceRepositoryEntry {
    std::string sourceID;
    SemanticVersion version{0, 0, 0};
    URL packageURL;
    std::string integrityHash;
    std::string signingKeyID;
    /// The publisher's raw Ed25519 public key, written as standard Base64.
    std::optional<Bytes> signingPublicKey;
    Date publishedAt;
    std::optional<SourceRepositorySummary> summary;

    bool operator==(const SourceRepositoryEntry& other) const;

    /// Dates are ISO 8601 text.
    static SourceRepositoryEntry fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
