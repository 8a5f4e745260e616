/*
 * Reads and writes a corpus profile as a JSON object. Each profile is decoded with
 * MadaraSourceProfile::fromJSON, and the three verdict counts are read and written as integers.
 */
#include "mihon-migration/MadaraCorpusProfile.h"

namespace karvel {

MadaraCorpusProfile MadaraCorpusProfile::fromJSON(const JSONField& field) {
    MadaraCorpusProfile corpus;
    // An absent revision stays nullopt, and toJSON leaves it out, so a round trip keeps the
    // absence.
    if (auto revision = field.optional("revision")) corpus.revision = revision->string();
    corpus.profiles = field["profiles"].list<MadaraSourceProfile>(MadaraSourceProfile::fromJSON);
    corpus.baselineCandidates = field["baselineCandidates"].integer();
    corpus.configurationRequired = field["configurationRequired"].integer();
    corpus.manualAdaptersRequired = field["manualAdaptersRequired"].integer();
    return corpus;
}

JSONValue MadaraCorpusProfile::toJSON() const {
    JSONValue::Array profileValues;
    profileValues.reserve(profiles.size());
    // Profiles are written in their stored order.
    for (const auto& profile : profiles) profileValues.push_back(profile.toJSON());
    JSONValue::Object members;
    if (revision) members.emplace_back("revision", *revision);
    members.emplace_back("profiles", JSONValue(std::move(profileValues)));
    members.emplace_back("baselineCandidates", baselineCandidates);
    members.emplace_back("configurationRequired", configurationRequired);
    members.emplace_back("manualAdaptersRequired", manualAdaptersRequired);
    // Members are written in a fixed order: revision, when present, comes first and the counts
    // come last.
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
