#pragma once

#include <cstdint>

#include "distribution/RepositoryFreshnessChecking.h"
#include "distribution/SourceRepositoryConfiguration.h"
#include "distribution/SourceRepositoryServing.h"
#include "distribution/TrustedRepositoryKeyProviding.h"
#include "networking/HTTPTransport.h"
#include "packaging/ArchivedSourcePackageLoader.h"
#include "packaging/SourcePackage.h"
#include "packaging/SourceRepositoryIndex.h"
#include "platform/Date.h"

namespace karvel {

/// The one way to download from a configured repository: its index, an entry's
/// package and an icon. Every download is one GET held to the repository's
/// allowed domains and a byte limit. An index is accepted only once its
/// signature, structure, package hosts and freshness have passed; a package
/// only once it matches its entry point by point.
class SourceRepositoryClient final : public SourceRepositoryServing {
public:
    static constexpr std::int64_t maximumIconBytes = 524'288;
    static constexpr double requestTimeoutSeconds = 30;

    /// Throws `std::invalid_argument` when `maximumIndexBytes` is below 1 or the
    /// signed-index response limit it implies does not fit in 64 bits. The
    /// transport, stores and clock must outlive the client.
    SourceRepositoryClient(HTTPTransport& transport, std::int64_t maximumIndexBytes,
                           ArchivedSourcePackageLoader packageLoader, RepositoryFreshnessChecking& freshnessStore,
                           TrustedRepositoryKeyProviding& repositoryKeyStore, const Clock& clock = systemClock());

    std::int64_t indexLoaderMaximumBytes() const noexcept { return indexLoaderMaximumBytes_; }
    /// The response limit of a signed index: the Base64 payload of the largest
    /// index, with room for the envelope around it.
    std::int64_t signedIndexResponseLimit() const noexcept { return signedIndexResponseLimit_; }

    /// Throws `SourceRepositoryClientError`, the transport's errors,
    /// `RepositorySignatureError`, `RepositoryIndexError` or
    /// `RepositoryFreshnessError`.
    SourceRepositoryIndex fetchIndex(const SourceRepositoryConfiguration& configuration) const override;
    /// The package is not verified here, only compared with the entry.
    SourcePackage downloadPackage(const SourceRepositoryEntry& entry,
                                  const SourceRepositoryConfiguration& configuration) const override;
    /// The bytes as served; nothing checks that they are an image.
    Bytes downloadIcon(const URL& url, const SourceRepositoryConfiguration& configuration) const override;

private:
    Bytes fetchData(const URL& url, const char* accept, std::int64_t maximumBytes,
                    const std::set<std::string>& allowedDomains) const;

    HTTPTransport* transport_;
    std::int64_t indexLoaderMaximumBytes_;
    std::int64_t signedIndexResponseLimit_;
    ArchivedSourcePackageLoader packageLoader_;
    RepositoryFreshnessChecking* freshnessStore_;
    TrustedRepositoryKeyProviding* repositoryKeyStore_;
    const Clock* clock_;
};

}  // namespace karvel
