/*
 * Builds update candidates in three passes. It indexes installed sources by identifier, picks for
 * each identifier the newest index entry above the installed version, then pairs each pick with
 * its installed reference and a trust requirement. The maps hold views and pointers into the
 * arguments, so nothing built from them outlives the call.
 */
#include "distribution/SourceUpdatePlanner.h"

#include <map>
#include <string_view>

#include "distribution/SourceUpdatePlannerError.h"
#include "packaging/RepositoryIndexValidator.h"

namespace karvel {

std::vector<SourceUpdateCandidate> SourceUpdatePlanner::candidates(
    const std::vector<InstalledSourceReference>& installed, const SourceRepositoryIndex& index) const {
    // Validation runs before anything else, so a bad index throws even with nothing installed.
    RepositoryIndexValidator(5000).validate(index);

    std::map<std::string_view, const InstalledSourceReference*> installedByID;
    for (const auto& reference : installed) {
        // emplace refuses a second equal identifier, and that identifier is thrown.
        if (!installedByID.emplace(reference.sourceID, &reference).second) {
            throw SourceUpdatePlannerError::duplicateInstalledSource(reference.sourceID);
        }
    }

    // Keyed by identifier, so the result comes out in byte order of identifiers.
    std::map<std::string_view, const SourceRepositoryEntry*> newest;
    for (const auto& entry : index.entries) {
        const auto reference = installedByID.find(entry.sourceID);
        // Only strictly newer entries count. For installed 1.0 and entries 1.0, 1.2, 1.5, 1.5, the
        // first 1.0 is skipped and the first 1.5 is kept.
        if (reference == installedByID.end() || !(entry.version > reference->second->version)) continue;
        auto [kept, inserted] = newest.emplace(entry.sourceID, &entry);
        // Of two entries with the same version the first in index order stays.
        if (!inserted && entry.version > kept->second->version) kept->second = &entry;
    }

    std::vector<SourceUpdateCandidate> candidates;
    candidates.reserve(newest.size());
    for (const auto& [id, entry] : newest) {
        // at cannot fail, since newest only holds identifiers found in installedByID.
        const InstalledSourceReference& reference = *installedByID.at(id);
        candidates.push_back({
            .installed = reference,
            .repositoryEntry = *entry,
            .trustRequirement = entry->signingKeyID == reference.signingKeyID
                                    ? SourceUpdateTrustRequirement::automatic()
                                    : SourceUpdateTrustRequirement::explicitSigningKeyTrust(reference.signingKeyID,
                                                                                            entry->signingKeyID),
        });
    }
    return candidates;
}

}  // namespace karvel
