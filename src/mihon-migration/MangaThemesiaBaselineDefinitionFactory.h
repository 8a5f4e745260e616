#pragma once

#include <string>

#include "mihon-migration/MihonConversionDraft.h"
#include "platform/URL.h"

namespace karvel {

/// Writes the declarative definition that serves a site built on the MangaThemesia
/// theme: the manga directory as search, details and chapters by the theme's
/// selectors, pages by the reader's images with the reader script's image list as
/// the fallback. Only the name, the language and the base URL vary.
class MangaThemesiaBaselineDefinitionFactory {
public:
    /// Throws `MangaThemesiaBaselineError` (name, language, base URL, checked in
    /// that order, before anything is built) or the definition validator's error.
    MihonConversionDraft make(const std::string& name, const std::string& language, const URL& baseURL) const;
};

}  // namespace karvel
