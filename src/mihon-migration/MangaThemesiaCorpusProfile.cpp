/*
 * Converts a MangaThemesia corpus profile and its per-group entries to and from JSON. Required
 * members are read through the field subscript and optional ones through optional(). Profile,
 * diagnostic and revision are written with setIfPresent, the encoding counterpart of that optional
 * read.
 */
#include "mihon-migration/MangaThemesiaCorpusProfile.h"

#include "platform/JSONEncoding.h"

namespace karvel {

MangaThemesiaCorpusEntry MangaThemesiaCorpusEntry::fromJSON(const JSONField& field) {
    MangaThemesiaCorpusEntry entry;
    entry.id = field["id"].string();
    entry.fileCount = field["fileCount"].integer();
    // Profile and diagnostic are read independently of each other; whichever of them the stored
    // entry holds is kept as is.
    if (auto profile = field.optional("profile")) entry.profile = MangaThemesiaSourceProfile::fromJSON(*profile);
    if (auto diagnostic = field.optional("diagnostic")) entry.diagnostic = diagnostic->string();
    return entry;
}

JSONValue MangaThemesiaCorpusEntry::toJSON() const {
    JSONObjectBuilder object({{"id", id}, {"fileCount", fileCount}});
    object.setIfPresent("profile", profile);
    object.setIfPresent("diagnostic", diagnostic);
    return std::move(object).build();
}

MangaThemesiaCorpusProfile MangaThemesiaCorpusProfile::fromJSON(const JSONField& field) {
    MangaThemesiaCorpusProfile corpus;
    if (auto revision = field.optional("revision")) corpus.revision = revision->string();
    corpus.entries = field["entries"].list<MangaThemesiaCorpusEntry>(MangaThemesiaCorpusEntry::fromJSON);
    // The totals are read as stored, not recomputed from the entries; profileCorpus keeps analyzed
    // plus failedAnalysis equal to the entry count, e.g. 5 groups with 1 failure store 4 and 1.
    corpus.analyzed = field["analyzed"].integer();
    corpus.failedAnalysis = field["failedAnalysis"].integer();
    corpus.baselineCandidates = field["baselineCandidates"].integer();
    corpus.configurationRequired = field["configurationRequired"].integer();
    corpus.manualAdaptersRequired = field["manualAdaptersRequired"].integer();
    return corpus;
}

JSONValue MangaThemesiaCorpusProfile::toJSON() const {
    JSONObjectBuilder object;
    object.setIfPresent("revision", revision);
    // Entries keep their stored order, which is the groups sorted by id when the profiler produced
    // them.
    object.set("entries", encodeList(entries, &MangaThemesiaCorpusEntry::toJSON));
    object.set("analyzed", analyzed);
    object.set("failedAnalysis", failedAnalysis);
    object.set("baselineCandidates", baselineCandidates);
    object.set("configurationRequired", configurationRequired);
    object.set("manualAdaptersRequired", manualAdaptersRequired);
    return std::move(object).build();
}

}  // namespace karvel
