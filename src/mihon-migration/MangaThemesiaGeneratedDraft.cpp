/*
 * Converts a generated MangaThemesia draft to and from a JSON object with two required members,
 * the build-script metadata and the conversion draft, each delegated to its own type's conversion.
 */
#include "mihon-migration/MangaThemesiaGeneratedDraft.h"

namespace karvel {

MangaThemesiaGeneratedDraft MangaThemesiaGeneratedDraft::fromJSON(const JSONField& field) {
    MangaThemesiaGeneratedDraft generated;
    generated.metadata = KeiyoushiSourceMetadata::fromJSON(field["metadata"]);
    generated.draft = MihonConversionDraft::fromJSON(field["draft"]);
    return generated;
}

JSONValue MangaThemesiaGeneratedDraft::toJSON() const {
    JSONValue::Object members;
    members.emplace_back("metadata", metadata.toJSON());
    members.emplace_back("draft", draft.toJSON());
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
