#pragma once

#include <memory>
#include <vector>

#include "composition/LoadedExternalSource.h"
#include "composition/RegisteredSource.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "packaging/SourcePackage.h"

namespace karvel {

/// What catalogue and update coordination ask of the external source
/// coordinator: the installed sources, and installing one more.
class ExternalSourceInstalling {
public:
    virtual ~ExternalSourceInstalling() = default;

    virtual std::vector<RegisteredSource> registeredSources() = 0;
    virtual LoadedExternalSource installAndLoad(const SourcePackage& package, bool allowSigningKeyChange,
                                                const std::shared_ptr<DeclarativeContextProviding>& contextProvider) = 0;
};

}  // namespace karvel
