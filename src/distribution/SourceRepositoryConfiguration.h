#pragma once

#include <set>
#include <string>
#include <variant>

#include "platform/URL.h"

namespace karvel {

/// Where a repository publishes its index, which hosts it may send the reader
/// to, and how its index is protected. Built unchecked; see
/// `SourceRepositoryConfigurationValidator`.
struct SourceRepositoryConfiguration {
    /// The index is a signed envelope, signed with the trusted repository key
    /// of this identifier.
    struct Signed {
        std::string requiredKeyID;
        bool operator==(const Signed&) const = default;
    };
    /// The index is bare JSON; nothing is signed or checked.
    struct LegacyUnsigned {
        bool operator==(const LegacyUnsigned&) const = default;
    };
    using TrustPolicy = std::variant<Signed, LegacyUnsigned>;

    std::string id;
    URL indexURL;
    std::set<std::string> allowedDomains;
    TrustPolicy trustPolicy;

    bool operator==(const SourceRepositoryConfiguration&) const = default;
};

}  // namespace karvel
