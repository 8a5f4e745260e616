/*
 * Copies each registered source's identifier, active version and signing key identifier into one
 * update-planner reference, keeping the input order and ignoring whether the source is enabled.
 */
#include "composition/InstalledSourceReferences.h"

namespace karvel {

std::vector<InstalledSourceReference> installedSourceReferences(const std::vector<RegisteredSource>& sources) {
    std::vector<InstalledSourceReference> references;
    references.reserve(sources.size());
    for (const auto& source : sources) {
        references.push_back({source.sourceID, source.activeVersion, source.signingKeyID});
    }
    return references;
}

}  // namespace karvel
