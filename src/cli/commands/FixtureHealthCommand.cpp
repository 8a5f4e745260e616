#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "fixture/FixtureImageProbe.h"
#include "fixture/FixtureMangaSource.h"
#include "health/SourceHealthRunner.h"

namespace karvel::cli {

// fixture-health: a health run over the built-in fixture. Reads no file and
// builds no network stack; the exit status never depends on the report.
void runFixtureHealthCommand(const std::vector<std::string>&, CommandContext& context) {
    FixtureMangaSource source;
    FixtureImageProbe probe;
    const auto report = SourceHealthRunner(context.clock).run(source, "Clockwork", probe);
    context.output.printJSON(report.toJSON(DateCoding::iso8601), escapedSlashReportJSONOptions);
}

}  // namespace karvel::cli
