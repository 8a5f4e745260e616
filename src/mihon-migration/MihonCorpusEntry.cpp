/*
 * Converts one corpus entry to and from a JSON object. The analysis and the diagnostic are written
 * only when present, and they are read only when their keys exist.
 */
#include "mihon-migration/MihonCorpusEntry.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MihonCorpusEntry MihonCorpusEntry::fromJSON(const JSONField& field) {
    MihonCorpusEntry entry;
    entry.id = field["id"].string();
    entry.fileCount = field["fileCount"].integer();
    // A missing key leaves the analysis empty, which is the same state a failed analysis leaves.
    if (auto analysis = field.optional("analysis")) entry.analysis = MihonSourceAnalysis::fromJSON(*analysis);
    entry.convertsToDeclarativeDefinition = field["convertsToDeclarativeDefinition"].boolean();
    // The diagnostic is read independently of the analysis; nothing checks that only one of the
    // two is present.
    if (auto diagnostic = field.optional("diagnostic")) entry.diagnostic = diagnostic->string();
    return entry;
}

JSONValue MihonCorpusEntry::toJSON() const {
    JSONObjectBuilder object({{"id", id}, {"fileCount", fileCount}});
    object.setIfPresent("analysis", analysis);
    object.set("convertsToDeclarativeDefinition", convertsToDeclarativeDefinition);
    object.setIfPresent("diagnostic", diagnostic);
    return std::move(object).build();
}

}  // namespace karvel
