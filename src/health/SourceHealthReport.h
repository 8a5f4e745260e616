#pragma once

#include <string>
#include <vector>

#include "contract/SemanticVersion.h"
#include "health/SourceHealthCheckResult.h"
#include "health/SourceHealthStatus.h"
#include "platform/Date.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The result of one health run. A runner's report holds five results in check
/// order and a status that agrees with them; a decoded report is taken as it is.
struct SourceHealthReport {
    std::string sourceID;
    SemanticVersion sourceVersion{0, 0, 0};
    /// When the report was assembled, after the last check.
    Date checkedAt;
    SourceHealthStatus status = SourceHealthStatus::broken;
    std::vector<SourceHealthCheckResult> checks;

    /// Field by field; `checkedAt` as an exact point in time.
    bool operator==(const SourceHealthReport& other) const;

    /// `checkedAt` in the caller's date form: commands print ISO 8601 text.
    static SourceHealthReport fromJSON(const JSONField& field,
                                       DateCoding dates = DateCoding::referenceSeconds);
    JSONValue toJSON(DateCoding dates = DateCoding::referenceSeconds) const;
};

}  // namespace karvel
