#pragma once

#include "distribution/SourceRepositoryConfiguration.h"
#include "packaging/SourcePackage.h"
#include "packaging/SourceRepositoryEntry.h"
#include "packaging/SourceRepositoryIndex.h"
#include "platform/Crypto.h"
#include "platform/URL.h"

namespace karvel {

/// The downloads of a configured repository, as catalogue and update
/// coordination use them; `SourceRepositoryClient` is the implementation.
class SourceRepositoryServing {
public:
    virtual ~SourceRepositoryServing() = default;

    virtual SourceRepositoryIndex fetchIndex(const SourceRepositoryConfiguration& configuration) const = 0;
    virtual SourcePackage downloadPackage(const SourceRepositoryEntry& entry,
                                          const SourceRepositoryConfiguration& configuration) const = 0;
    virtual Bytes downloadIcon(const URL& url, const SourceRepositoryConfiguration& configuration) const = 0;
};

}  // namespace karvel
