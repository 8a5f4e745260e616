#pragma once

#include <optional>
#include <string>
#include <vector>

#include "distribution/SourceRepositoryConfiguration.h"
#include "platform/Date.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

/// One enrolled repository as the trusted repository registry keeps it. The key
/// itself lives in a key store; the record names it and its fingerprint.
struct TrustedRepositoryRecord {
    std::string id;
    std::string operatorName;
    URL indexURL;
    /// Strictly ascending, no duplicates.
    std::vector<std::string> allowedDomains;
    std::string keyID;
    /// 64 lower-case hexadecimal digits.
    std::string keyFingerprint;
    Date enrolledAt;
    std::optional<URL> feedbackURL;

    bool operator==(const TrustedRepositoryRecord&) const = default;

    /// The record's repository, signed with its key identifier.
    SourceRepositoryConfiguration configuration() const;

    /// Every key but "feedbackURL" is required (missing or null means none);
    /// "enrolledAt" is ISO 8601 text with "Z" or an offset, whole seconds.
    static TrustedRepositoryRecord fromJSON(const JSONField& field);
    /// "enrolledAt" in UTC, whole seconds; "feedbackURL" only when present.
    JSONValue toJSON() const;
};

}  // namespace karvel
