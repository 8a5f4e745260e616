#include "mihon-migration/MihonCorpusEntry.h"

namespace karvel {

MihonCorpusEntry MihonCorpusEntry::fromJSON(const JSONField& field) {
    MihonCorpusEntry entry;
    entry.id = field["id"].string();
    entry.fileCount = field["fileCount"].integer();
    if (auto analysis = field.optional("analysis")) entry.analysis = MihonSourceAnalysis::fromJSON(*analysis);
    entry.convertsToDeclarativeDefinition = field["convertsToDeclarativeDefinition"].boolean();
    if (auto diagnostic = field.optional("diagnostic")) entry.diagnostic = diagnostic->string();
    return entry;
}

JSONValue MihonCorpusEntry::toJSON() const {
    JSONValue::Object members;
    members.emplace_back("id", id);
    members.emplace_back("fileCount", fileCount);
    if (analysis) members.emplace_back("analysis", analysis->toJSON());
    members.emplace_back("convertsToDeclarativeDefinition", convertsToDeclarativeDefinition);
    if (diagnostic) members.emplace_back("diagnostic", *diagnostic);
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
