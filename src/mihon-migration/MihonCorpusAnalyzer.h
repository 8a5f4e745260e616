#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MihonCorpusGroup.h"
#include "mihon-migration/MihonCorpusReport.h"

namespace karvel {

/// Surveys the extensions of a repository: each one's analysis and whether it
/// converts into a declarative definition.
class MihonCorpusAnalyzer {
public:
    /// Never fails: a group whose analysis fails is recorded with a diagnostic,
    /// and a failed conversion only leaves `convertsToDeclarativeDefinition` false.
    MihonCorpusReport analyze(const std::vector<MihonCorpusGroup>& groups,
                              const std::optional<std::string>& revision) const;
};

}  // namespace karvel
