/*
 * Turns a conversion draft's manifest facts into a development manifest, and refuses any draft
 * without a base URL, a name or a language.
 */
#include "mihon-migration/MadaraDevelopmentManifestFactory.h"

#include "mihon-migration/MadaraDevelopmentManifestError.h"
#include "mihon-migration/ThemeDevelopmentManifest.h"

namespace karvel {

SourceManifest MadaraDevelopmentManifestFactory::make(const MihonConversionDraft& draft) const {
    const auto& facts = draft.manifestDraft;
    // Checked before anything is built. idCandidate, allowedDomains and capabilities pass through
    // unchecked, even when empty.
    if (!facts.baseURL || !facts.name || !facts.language) throw MadaraDevelopmentManifestError::incompleteDraft();
    return mihon::developmentManifest({.idCandidate = facts.idCandidate,
                                       .name = *facts.name,
                                       .language = *facts.language,
                                       .baseURL = *facts.baseURL,
                                       .allowedDomains = facts.allowedDomains,
                                       .capabilities = facts.capabilities});
}

}  // namespace karvel
