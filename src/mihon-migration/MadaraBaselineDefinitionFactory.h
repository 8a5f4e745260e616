#pragma once

#include <cstdint>
#include <string>

#include "mihon-migration/MadaraSelectorConfiguration.h"
#include "mihon-migration/MihonConversionDraft.h"
#include "platform/URL.h"

namespace karvel {

/// Writes the declarative definition that serves a site built on the Madara theme:
/// search through the theme's AJAX endpoint, details, chapters and pages by the
/// theme's selectors, with the configured ones in their place.
class MadaraBaselineDefinitionFactory {
public:
    /// Results per search page, as the theme's AJAX endpoint is asked for them.
    static constexpr std::int64_t searchPageSize = 25;

    /// Throws `MadaraBaselineError` (name, language, base URL, checked in that
    /// order, before anything is built) or the definition validator's error.
    MihonConversionDraft make(const std::string& name, const std::string& language, const URL& baseURL,
                              const MadaraSelectorConfiguration& configuration) const;
};

}  // namespace karvel
