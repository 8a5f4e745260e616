/*
 * The error has a single case, so its description is always that case's name.
 */
#include "mihon-migration/MadaraProfilerError.h"

namespace karvel {

std::string MadaraProfilerError::description() const { return "noMadaraClass"; }

}  // namespace karvel
