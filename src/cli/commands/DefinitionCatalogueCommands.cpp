#include <string>
#include <vector>

#include "cli/CatalogueAudit.h"
#include "cli/CatalogueReport.h"
#include "cli/Commands.h"
#include "cli/LiveCheckSetup.h"
#include "platform/JSONWriter.h"

namespace karvel::cli {

namespace {

// One compact line, keys sorted, "/" written "\/": what the catalogue lines are
// read by other tools as. Every control character is a JSON escape, so the line
// stays valid JSON and holds none for the terminal.
constexpr JSONWriteOptions catalogueLineOptions{.sortedKeys = true, .escapedControls = true};

}  // namespace

// definition-audit <manifest.json> <source.json>: the catalogue feed within
// small limits and the chapters of three manga, as one line of texts. A failed
// feed page is part of the line, not an error.
void runDefinitionAuditCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    DefinitionRun run = prepareDefinitionRun(arguments, DefinitionRunKind::sourceOnly, context);
    DeclarativeMangaSource& source = *run.stack.source;
    const CatalogueAudit audit = auditCatalogue(source, catalogueFeedOf(source.definition()));
    context.output.printLine(writeJSON(audit.toJSON(source.manifest()), catalogueLineOptions));
}

// definition-report <manifest.json> <source.json>: the whole catalogue within
// wide limits and the details and chapters of five manga, as one JSON line.
void runDefinitionReportCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    DefinitionRun run = prepareDefinitionRun(arguments, DefinitionRunKind::sourceOnly, context);
    DeclarativeMangaSource& source = *run.stack.source;
    const CatalogueReport report = reportCatalogue(source, catalogueFeedOf(source.definition()));
    context.output.printLine(writeJSON(report.toJSON(source.manifest()), catalogueLineOptions));
}

}  // namespace karvel::cli
