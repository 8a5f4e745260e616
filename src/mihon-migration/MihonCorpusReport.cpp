#include "mihon-migration/MihonCorpusReport.h"

namespace karvel {

MihonCorpusReport MihonCorpusReport::fromJSON(const JSONField& field) {
    MihonCorpusReport report;
    if (auto revision = field.optional("revision")) report.revision = revision->string();
    report.groups = field["groups"].list<MihonCorpusEntry>(MihonCorpusEntry::fromJSON);
    report.analyzed = field["analyzed"].integer();
    report.failedAnalysis = field["failedAnalysis"].integer();
    report.declarativeCandidates = field["declarativeCandidates"].integer();
    report.assisted = field["assisted"].integer();
    report.manualAdaptersRequired = field["manualAdaptersRequired"].integer();
    report.convertedDefinitions = field["convertedDefinitions"].integer();
    report.convertedDefinitionPercent = field["convertedDefinitionPercent"].number();
    return report;
}

JSONValue MihonCorpusReport::toJSON() const {
    JSONValue::Array entries;
    entries.reserve(groups.size());
    for (const auto& entry : groups) entries.push_back(entry.toJSON());
    JSONValue::Object members;
    if (revision) members.emplace_back("revision", *revision);
    members.emplace_back("groups", JSONValue(std::move(entries)));
    members.emplace_back("analyzed", analyzed);
    members.emplace_back("failedAnalysis", failedAnalysis);
    members.emplace_back("declarativeCandidates", declarativeCandidates);
    members.emplace_back("assisted", assisted);
    members.emplace_back("manualAdaptersRequired", manualAdaptersRequired);
    members.emplace_back("convertedDefinitions", convertedDefinitions);
    members.emplace_back("convertedDefinitionPercent", convertedDefinitionPercent);
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
