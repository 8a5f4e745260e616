#pragma once

#include "contract/SourceManifest.h"
#include "mihon-migration/MihonConversionDraft.h"

namespace karvel {

/// The unsigned development manifest under which a Madara conversion draft runs in
/// a local live check.
class MadaraDevelopmentManifestFactory {
public:
    /// Throws `MadaraDevelopmentManifestError` when the draft lacks its base URL,
    /// name or language (before anything is built), or the manifest validator's error.
    SourceManifest make(const MihonConversionDraft& draft) const;
};

}  // namespace karvel
