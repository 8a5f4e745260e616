#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MihonFeature.h"
#include "mihon-migration/MihonManifestDraft.h"
#include "mihon-migration/MihonManualReason.h"
#include "mihon-migration/MihonMigrationClassification.h"
#include "mihon-migration/MihonOperationCoverage.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// What the analyzer found in one Mihon extension.
struct MihonSourceAnalysis {
    /// The inputs' paths, sorted.
    std::vector<std::string> inputPaths;
    /// The class the analysis settled on.
    std::optional<std::string> className;
    /// That class's supertypes, sorted and unique; empty without a class.
    std::vector<std::string> supertypes;
    MihonMigrationClassification classification = MihonMigrationClassification::assisted;
    MihonOperationCoverage operationCoverage;
    /// Sorted, unique.
    std::vector<MihonFeature> features;
    /// Sorted, unique.
    std::vector<MihonManualReason> manualReasons;
    MihonManifestDraft manifestDraft;

    bool operator==(const MihonSourceAnalysis&) const = default;

    static MihonSourceAnalysis fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
