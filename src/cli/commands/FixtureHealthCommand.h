#pragma once

#include <string>

#include "health/SourceHealthReport.h"

namespace karvel::cli {

/// The document `fixture-health` prints for a report, newline included: pretty,
/// keys sorted, `checkedAt` as ISO 8601 text and every "/" written "\/".
std::string fixtureHealthReportDocument(const SourceHealthReport& report);

}  // namespace karvel::cli
