#pragma once

#include "mihon-migration/ThemeSiteError.h"

namespace karvel {

/// Which site fact the Madara baseline factory refused; described as its case name.
using MadaraBaselineError = mihon::ThemeSiteError<struct MadaraSite>;

}  // namespace karvel
