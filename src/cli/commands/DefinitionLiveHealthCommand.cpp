#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/LiveCheckSetup.h"
#include "cli/LiveResultLines.h"
#include "cli/Output.h"
#include "cli/ReportedFailure.h"
#include "platform/Error.h"

namespace karvel::cli {

namespace {

// One page of the latest feed. Its failure ends the run with status 1, told on
// standard error by its own line rather than an error line.
void probeLatestFeed(MangaSource& source, Output& output) {
    SearchPage latest;
    try {
        latest = source.latest(1);
    } catch (...) {
        output.printErrorLine("latest: FAILED " + describeCurrentException());
        throw ReportedFailure();
    }
    std::string line = "latest: " + std::to_string(latest.items.size()) + " items";
    line += liveSeparator;
    line += titleList(latest, 3, ", ");
    output.printLine(line);
}

// Catalogue pages 1 and 2 of the browse search. Page 2 is asked for whatever page
// 1 said, so a wrong "no next page" shows; a failed page is a result, not an end.
void probeCatalogue(MangaSource& source, Output& output) {
    for (const std::int64_t number : {1, 2}) {
        std::string line = "catalogue p" + std::to_string(number) + ": ";
        try {
            const SearchPage page = source.search("", {}, number);
            line += std::to_string(page.items.size()) + " items, next ";
            line += flagText(page.hasNextPage);
            line += liveSeparator;
            line += titleList(page, 2, " | ");
        } catch (...) {
            line += "FAILED " + describeCurrentException();
        }
        output.printLine(line);
    }
}

}  // namespace

// definition-live-health <manifest.json> <source.json> <query>: a health run of
// a declarative source against its provider, then one probe of its feed.
void runDefinitionLiveHealthCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    DefinitionRun run =
        prepareDefinitionRun(arguments, DefinitionRunKind::healthRun, context);
    printHealthRun(run.stack, run.healthQuery, context);
    DeclarativeMangaSource& source = *run.stack.source;

    if (source.definition().latest) {
        probeLatestFeed(source, context.output);
    } else {
        probeCatalogue(source, context.output);
    }
}

}  // namespace karvel::cli
