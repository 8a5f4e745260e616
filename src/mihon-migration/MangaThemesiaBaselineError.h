#pragma once

#include "mihon-migration/ThemeSiteError.h"

namespace karvel {

/// Which site fact the MangaThemesia baseline factory refused; described as its case name.
using MangaThemesiaBaselineError = mihon::ThemeSiteError<struct MangaThemesiaSite>;

}  // namespace karvel
