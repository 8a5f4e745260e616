/*
 * Converts a corpus report to and from a JSON object. The revision is optional, and each group
 * entry is delegated to MihonCorpusEntry. The counters and the percentage are stored and read as
 * they are, without being checked against the entries.
 */
#include "mihon-migration/MihonCorpusReport.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MihonCorpusReport MihonCorpusReport::fromJSON(const JSONField& field) {
    MihonCorpusReport report;
    if (auto revision = field.optional("revision")) report.revision = revision->string();
    // Entries are decoded in their stored order; nothing re-sorts them or recomputes the counts
    // from them.
    report.groups = field["groups"].list<MihonCorpusEntry>(MihonCorpusEntry::fromJSON);
    report.analyzed = field["analyzed"].integer();
    report.failedAnalysis = field["failedAnalysis"].integer();
    report.declarativeCandidates = field["declarativeCandidates"].integer();
    report.assisted = field["assisted"].integer();
    report.manualAdaptersRequired = field["manualAdaptersRequired"].integer();
    report.convertedDefinitions = field["convertedDefinitions"].integer();
    // The percentage is read as a plain number, so a stored value that disagrees with the counters
    // is kept as it is.
    report.convertedDefinitionPercent = field["convertedDefinitionPercent"].number();
    return report;
}

JSONValue MihonCorpusReport::toJSON() const {
    JSONObjectBuilder object;
    // A revision is written only when present, which matches fromJSON reading it only when the key
    // exists.
    object.setIfPresent("revision", revision);
    object.set("groups", encodeList(groups));
    object.set("analyzed", analyzed);
    object.set("failedAnalysis", failedAnalysis);
    object.set("declarativeCandidates", declarativeCandidates);
    object.set("assisted", assisted);
    object.set("manualAdaptersRequired", manualAdaptersRequired);
    object.set("convertedDefinitions", convertedDefinitions);
    object.set("convertedDefinitionPercent", convertedDefinitionPercent);
    return std::move(object).build();
}

}  // namespace karvel
