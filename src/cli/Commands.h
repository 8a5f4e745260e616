#pragma once

#include <string>
#include <vector>

#include "cli/CommandContext.h"

namespace karvel::cli {

// The command bodies the command table points to. Each command body is
//
//     void run<Name>Command(const std::vector<std::string>& arguments, CommandContext& context)
//
// and receives the whole argument list, the command word at index 0, so the
// positions match the table in CommandTable.cpp. Everything outside the body
// (printing, the clock, randomness, files, the HTTP transport) comes from
// `context`. A body reports failure by throwing (a karvel::Error, or
// `ReportedFailure` when what it printed already says why); returning normally
// is success. A body that has not landed yet stays nullptr in the table, which
// the dispatcher treats as the usage error.

void runInitCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runPublishCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runKeyGenerateCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runManifestCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonAnalyzeCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonConvertCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonCorpusCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMadaraProfileCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMadaraCorpusCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMadaraLiveHealthCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMadaraDraftCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMangaThemesiaProfileCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMangaThemesiaCorpusCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMangaThemesiaDraftsCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMihonMangaThemesiaLiveHealthCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runDefinitionLiveHealthCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runDefinitionAuditCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runDefinitionReportCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runDefinitionTraceCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runDefinitionUpdatesCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runDefinitionCollectionsCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMadaraTemplateCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runMangaThemesiaTemplateCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runRepositoryCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runRepositoryEnrollmentCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runRepositoryEnrollmentCreateCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runRepositorySignCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runRepositoryCreateCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runRepositoryUpdateCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runRepositoryVerifyCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runDefinitionCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runPackageCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runPackageIconCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runPackageCreateCommand(const std::vector<std::string>& arguments, CommandContext& context);
void runFixtureHealthCommand(const std::vector<std::string>& arguments, CommandContext& context);

}  // namespace karvel::cli
