/*
 * Builds the unsigned development manifest for a generated MangaThemesia draft by passing the
 * draft's manifest facts to the shared theme helper. Wherever the draft left the name, language or
 * base URL empty, the build-script metadata supplies it.
 */
#include "mihon-migration/MangaThemesiaDevelopmentManifestFactory.h"

#include "mihon-migration/ThemeDevelopmentManifest.h"

namespace karvel {

SourceManifest MangaThemesiaDevelopmentManifestFactory::make(const MangaThemesiaGeneratedDraft& generated) const {
    const auto& facts = generated.draft.manifestDraft;
    const auto& metadata = generated.metadata;
    // The id candidate, allowed domains and capabilities have no fallback and come only from the
    // draft.
    return mihon::developmentManifest({.idCandidate = facts.idCandidate,
                                       .name = facts.name ? *facts.name : metadata.name,
                                       .language = facts.language ? *facts.language : metadata.language,
                                       .baseURL = facts.baseURL ? *facts.baseURL : metadata.baseURL,
                                       .allowedDomains = facts.allowedDomains,
                                       .capabilities = facts.capabilities});
}

}  // namespace karvel
