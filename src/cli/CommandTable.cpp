/*
 * Holds the constexpr table that maps each command word to its accepted argument count and its
 * body function. Counts include the word itself, so "publish" with exactly(2) takes one argument,
 * and "repository-create" with atLeast(8) takes seven or more. Because the table is constexpr,
 * every row's handler must be a constant function pointer whose type matches CommandRow. Adding a
 * command means adding a row pointing at a body declared in Commands.h and raising the array size
 * to match.
 */
#include "cli/CommandTable.h"

#include <array>

#include "cli/Commands.h"

namespace karvel::cli {

namespace {

using Count = ArgumentCount;

// Counts include the command word. To plug in a command, point its row at the
// body declared in Commands.h.
constexpr std::array<CommandRow, 35> rows = {{
    {"init", Count::atLeast(3), runInitCommand},
    {"publish", Count::exactly(2), runPublishCommand},
    {"key-generate", Count::exactly(2), runKeyGenerateCommand},
    {"manifest", Count::exactly(2), runManifestCommand},
    {"mihon-analyze", Count::atLeast(2), runMihonAnalyzeCommand},
    {"mihon-convert", Count::atLeast(2), runMihonConvertCommand},
    {"mihon-corpus", Count::between(2, 3), runMihonCorpusCommand},
    {"mihon-madara-profile", Count::atLeast(2), runMihonMadaraProfileCommand},
    {"mihon-madara-corpus", Count::between(2, 3), runMihonMadaraCorpusCommand},
    {"mihon-madara-live-health", Count::exactly(4), runMihonMadaraLiveHealthCommand},
    {"mihon-madara-draft", Count::exactly(3), runMihonMadaraDraftCommand},
    {"mihon-mangathemesia-profile", Count::atLeast(2), runMihonMangaThemesiaProfileCommand},
    {"mihon-mangathemesia-corpus", Count::between(2, 3), runMihonMangaThemesiaCorpusCommand},
    {"mihon-mangathemesia-drafts", Count::between(2, 3), runMihonMangaThemesiaDraftsCommand},
    {"mihon-mangathemesia-live-health", Count::exactly(4), runMihonMangaThemesiaLiveHealthCommand},
    {"definition-live-health", Count::exactly(4), runDefinitionLiveHealthCommand},
    {"definition-audit", Count::exactly(3), runDefinitionAuditCommand},
    {"definition-report", Count::exactly(3), runDefinitionReportCommand},
    {"definition-trace", Count::exactly(4), runDefinitionTraceCommand},
    {"definition-updates", Count::exactly(3), runDefinitionUpdatesCommand},
    {"definition-collections", Count::exactly(3), runDefinitionCollectionsCommand},
    {"madara-template", Count::exactly(4), runMadaraTemplateCommand},
    {"mangathemesia-template", Count::exactly(4), runMangaThemesiaTemplateCommand},
    {"repository", Count::exactly(2), runRepositoryCommand},
    {"repository-enrollment", Count::exactly(2), runRepositoryEnrollmentCommand},
    {"repository-enrollment-create", Count::exactly(8), runRepositoryEnrollmentCreateCommand},
    {"repository-sign", Count::exactly(6), runRepositorySignCommand},
    {"repository-create", Count::atLeast(8), runRepositoryCreateCommand},
    {"repository-update", Count::atLeast(9), runRepositoryUpdateCommand},
    {"repository-verify", Count::exactly(5), runRepositoryVerifyCommand},
    {"definition", Count::exactly(2), runDefinitionCommand},
    {"package", Count::exactly(3), runPackageCommand},
    {"package-icon", Count::exactly(3), runPackageIconCommand},
    {"package-create", Count::atLeast(5), runPackageCreateCommand},
    {"fixture-health", Count::exactly(1), runFixtureHealthCommand},
}};

}  // namespace

// Returns a view of the static array rather than a copy, so the span stays valid for the whole run
// of the program.
std::span<const CommandRow> commandTable() { return rows; }

}  // namespace karvel::cli
