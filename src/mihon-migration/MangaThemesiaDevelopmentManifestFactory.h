#pragma once

#include "contract/SourceManifest.h"
#include "mihon-migration/MangaThemesiaGeneratedDraft.h"

namespace karvel {

/// The unsigned development manifest under which a MangaThemesia draft runs in a
/// local live check; facts the draft lacks come from the build-script metadata.
class MangaThemesiaDevelopmentManifestFactory {
public:
    /// Throws only the manifest validator's error.
    SourceManifest make(const MangaThemesiaGeneratedDraft& generated) const;
};

}  // namespace karvel
