#pragma once

#include "mihon-migration/MangaThemesiaGeneratedDraft.h"
#include "mihon-migration/MihonConversionDraft.h"
#include "mihon-migration/MihonCorpusGroup.h"

namespace karvel::cli {

/// The baseline draft of one Madara extension: profile it, refuse one that needs a
/// manual adapter or has no build script (`draftUnavailable` without a reason,
/// before the build script is read), read the build script's metadata, take the
/// parsed selector configuration when the profile asks for one (else the standard
/// one) and make the draft. The profiler's, parsers' and factory's errors pass on.
MihonConversionDraft makeMadaraDraft(const MihonCorpusGroup& group);

/// The generated draft of one MangaThemesia extension, from the draft generator
/// run over that group alone; a group it makes no draft for is `draftUnavailable`
/// with the generator's diagnostic.
MangaThemesiaGeneratedDraft makeMangaThemesiaDraft(const MihonCorpusGroup& group);

}  // namespace karvel::cli
