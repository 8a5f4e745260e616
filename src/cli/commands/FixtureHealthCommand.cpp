#include "cli/commands/FixtureHealthCommand.h"

#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "fixture/FixtureImageProbe.h"
#include "fixture/FixtureMangaSource.h"
#include "health/SourceHealthRunner.h"

namespace karvel::cli {

std::string fixtureHealthReportDocument(const SourceHealthReport& report) {
    return formatJSONDocument(report.toJSON(DateCoding::iso8601), escapedSlashReportJSONOptions);
}

// fixture-health: a health run over the built-in fixture. Reads no file and
// builds no network stack; the exit status never depends on the report.
void runFixtureHealthCommand(const std::vector<std::string>&) {
    FixtureMangaSource source;
    FixtureImageProbe probe;
    const auto report = SourceHealthRunner(systemClock()).run(source, "Clockwork", probe);
    printJSON(report.toJSON(DateCoding::iso8601), escapedSlashReportJSONOptions);
}

}  // namespace karvel::cli
