/*
 * Converts MangaThemesia draft entries and the draft report to and from JSON. Optional members are
 * read with optional() and written with setIfPresent, so an entry keeps whichever of
 * compatibility, generated draft and diagnostic it had.
 */
#include "mihon-migration/MangaThemesiaDraftReport.h"

#include "platform/JSONEncoding.h"

namespace karvel {

MangaThemesiaDraftEntry MangaThemesiaDraftEntry::fromJSON(const JSONField& field) {
    MangaThemesiaDraftEntry entry;
    entry.id = field["id"].string();
    if (auto compatibility = field.optional("compatibility")) {
        // MangaThemesiaCompatibility is the Madara type, so Madara's raw-value parser decodes it.
        entry.compatibility = compatibility->enumeration<MangaThemesiaCompatibility>(madaraCompatibilityFromRaw);
    }
    if (auto generated = field.optional("generated")) entry.generated = MangaThemesiaGeneratedDraft::fromJSON(*generated);
    if (auto diagnostic = field.optional("diagnostic")) entry.diagnostic = diagnostic->string();
    return entry;
}

JSONValue MangaThemesiaDraftEntry::toJSON() const {
    JSONObjectBuilder object({{"id", id}});
    object.setIfPresent("compatibility", compatibility);
    object.setIfPresent("generated", generated);
    object.setIfPresent("diagnostic", diagnostic);
    return std::move(object).build();
}

MangaThemesiaDraftReport MangaThemesiaDraftReport::fromJSON(const JSONField& field) {
    MangaThemesiaDraftReport report;
    if (auto revision = field.optional("revision")) report.revision = revision->string();
    report.entries = field["entries"].list<MangaThemesiaDraftEntry>(MangaThemesiaDraftEntry::fromJSON);
    report.baselineCandidates = field["baselineCandidates"].integer();
    report.generatedDrafts = field["generatedDrafts"].integer();
    // failedGeneration is read as stored rather than recomputed as baselineCandidates minus
    // generatedDrafts; a stored 10, 8 and 2 comes back unchanged.
    report.failedGeneration = field["failedGeneration"].integer();
    return report;
}

JSONValue MangaThemesiaDraftReport::toJSON() const {
    JSONObjectBuilder object;
    object.setIfPresent("revision", revision);
    // Entries are written in their stored order, which is by group id when the generator made
    // them.
    object.set("entries", encodeList(entries, &MangaThemesiaDraftEntry::toJSON));
    object.set("baselineCandidates", baselineCandidates);
    object.set("generatedDrafts", generatedDrafts);
    object.set("failedGeneration", failedGeneration);
    return std::move(object).build();
}

}  // namespace karvel
