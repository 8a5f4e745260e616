/*
 * Meets the source network interface by refusing every request, so validation sends nothing.
 */
#include "cli/ValidationOnlyNetwork.h"

#include "contract/SourceError.h"

namespace karvel::cli {

NetworkResponse ValidationOnlyNetwork::execute(const RequestDescriptor&, const SourceManifest&,
                                               const CancellationToken&) {
    throw SourceError::networkUnavailable();
}

}  // namespace karvel::cli
