#pragma once

#include <optional>

#include "packaging/SourcePackage.h"
#include "platform/Crypto.h"
#include "platform/Date.h"
#include "platform/URL.h"

namespace karvel {

/// One signed package to be listed in a repository index.
struct RepositoryPackagePublication {
    /// Verified whole; only its manifest enters the listing.
    SourcePackage package;
    /// Where the app downloads the package.
    URL packageURL;
    /// The publisher's raw Ed25519 public key.
    Bytes publisherPublicKey;
    Date publishedAt;
    std::optional<URL> iconURL;
    /// The repository's recommendation; absent is not false.
    std::optional<bool> recommended;

    bool operator==(const RepositoryPackagePublication&) const = default;
};

}  // namespace karvel
