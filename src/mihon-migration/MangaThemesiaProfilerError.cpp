/*
 * Describes the profiler's single failure, no theme class among the inputs, by its case name.
 */
#include "mihon-migration/MangaThemesiaProfilerError.h"

namespace karvel {

std::string MangaThemesiaProfilerError::description() const { return "noMangaThemesiaClass"; }

}  // namespace karvel
