/*
 * The error has a single case, so its description is always that case's name.
 */
#include "mihon-migration/MadaraDevelopmentManifestError.h"

namespace karvel {

std::string MadaraDevelopmentManifestError::description() const { return "incompleteDraft"; }

}  // namespace karvel
