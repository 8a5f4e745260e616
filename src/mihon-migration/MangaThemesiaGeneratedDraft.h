#pragma once

#include "mihon-migration/KeiyoushiSourceMetadata.h"
#include "mihon-migration/MihonConversionDraft.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// A MangaThemesia baseline draft with the build-script metadata it was made from.
struct MangaThemesiaGeneratedDraft {
    KeiyoushiSourceMetadata metadata;
    MihonConversionDraft draft;

    bool operator==(const MangaThemesiaGeneratedDraft&) const = default;

    static MangaThemesiaGeneratedDraft fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
