#pragma once

#include <memory>
#include <optional>

#include "contract/MangaSource.h"
#include "packaging/InstalledSourceState.h"
#include "platform/Crypto.h"

namespace karvel {

/// An installed source that runs: which version is active, the source built from
/// its package, and the package's icon when it has one.
struct LoadedExternalSource {
    InstalledSourceState state;
    std::shared_ptr<MangaSource> source;
    std::optional<Bytes> icon;
};

}  // namespace karvel
