#pragma once

#include <cstdint>
#include <memory>

#include "contract/MangaSource.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "networking/SourceNetworkServing.h"
#include "packaging/SourcePackage.h"
#include "packaging/SourcePackageVerifier.h"

namespace karvel {

/// The one gate between a verified package and running code: only declarative
/// sources within the capabilities this host grants them are built.
class ExternalSourceFactory {
public:
    /// `maximumDefinitionBytes` must be positive; the verifier's key store must
    /// outlive the factory.
    ExternalSourceFactory(SourcePackageVerifier verifier, std::shared_ptr<SourceNetworkServing> network,
                          std::int64_t maximumDefinitionBytes);

    const SourcePackageVerifier& verifier() const noexcept { return verifier_; }
    const std::shared_ptr<SourceNetworkServing>& network() const noexcept { return network_; }
    std::int64_t maximumDefinitionBytes() const noexcept { return maximumDefinitionBytes_; }

    /// Verifies and admits `package`, then builds its source over the factory's
    /// network. Sends nothing itself. Throws the verifier's error, an
    /// ExternalSourceAdmissionError, or the definition's DeclarativeDefinitionError.
    std::shared_ptr<MangaSource> makeSource(const SourcePackage& package,
                                            std::shared_ptr<DeclarativeContextProviding> contextProvider) const;

private:
    SourcePackageVerifier verifier_;
    std::shared_ptr<SourceNetworkServing> network_;
    std::int64_t maximumDefinitionBytes_;
};

}  // namespace karvel
