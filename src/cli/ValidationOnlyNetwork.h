#pragma once

#include "networking/SourceNetworkServing.h"

namespace karvel::cli {

/// A network that refuses every request, so a package's source can be built and
/// checked without sending anything.
class ValidationOnlyNetwork final : public SourceNetworkServing {
public:
    /// Always throws `SourceError::networkUnavailable()`.
    NetworkResponse execute(const RequestDescriptor& descriptor, const SourceManifest& manifest,
                            const CancellationToken& cancellation = CancellationToken()) override;
};

}  // namespace karvel::cli
