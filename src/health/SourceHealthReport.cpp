/*
 * Compares and converts health reports. Equality uses sameText for the source id and plain
 * equality for the other fields, and the checks are compared element by element in order.
 * checkedAt is written and read in the DateCoding the caller passes, and the JSON holds no marker
 * of the form, so a reader has to pass the form the writer used.
 */
#include "health/SourceHealthReport.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

bool SourceHealthReport::operator==(const SourceHealthReport& other) const {
    return sameText(sourceID, other.sourceID) && sourceVersion == other.sourceVersion &&
           checkedAt == other.checkedAt && status == other.status && checks == other.checks;
}

SourceHealthReport SourceHealthReport::fromJSON(const JSONField& field, DateCoding dates) {
    SourceHealthReport report;
    report.sourceID = field["sourceID"].string();
    report.sourceVersion = SemanticVersion::fromJSON(field["sourceVersion"]);
    report.checkedAt = field["checkedAt"].date(dates);
    report.status = field["status"].enumeration<SourceHealthStatus>(sourceHealthStatusFromRaw);
    // Each element is decoded through SourceHealthCheckResult::fromJSON, and the count and order
    // are kept as they are, with no check against the five checks.
    report.checks = field["checks"].list<SourceHealthCheckResult>(
        [](const JSONField& element) { return SourceHealthCheckResult::fromJSON(element); });
    return report;
}

JSONValue SourceHealthReport::toJSON(DateCoding dates) const {
    JSONValue::Array results;
    results.reserve(checks.size());
    for (const auto& check : checks) results.push_back(check.toJSON());
    return JSONValue::object({{"sourceID", sourceID},
                              {"sourceVersion", sourceVersion.toJSON()},
                              {"checkedAt", encodeDate(checkedAt, dates)},
                              {"status", rawValue(status)},
                              {"checks", JSONValue::array(std::move(results))}});
}

}  // namespace karvel
