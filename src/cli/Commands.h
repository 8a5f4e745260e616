#pragma once

#include <string>
#include <vector>

namespace karvel::cli {

// The command bodies the command table points to. Each command body is
//
//     void run<Name>Command(const std::vector<std::string>& arguments)
//
// and receives the whole argument list, the command word at index 0, so the
// positions match the table in CommandTable.cpp. A body reports failure by
// throwing (a karvel::Error); returning normally is success. A body that has
// not landed yet stays nullptr in the table, which the dispatcher treats as
// the usage error.

void runInitCommand(const std::vector<std::string>& arguments);
void runPublishCommand(const std::vector<std::string>& arguments);
void runKeyGenerateCommand(const std::vector<std::string>& arguments);
void runManifestCommand(const std::vector<std::string>& arguments);
void runMihonAnalyzeCommand(const std::vector<std::string>& arguments);
void runMihonConvertCommand(const std::vector<std::string>& arguments);
void runMihonCorpusCommand(const std::vector<std::string>& arguments);
void runMihonMadaraProfileCommand(const std::vector<std::string>& arguments);
void runMihonMadaraCorpusCommand(const std::vector<std::string>& arguments);
void runMihonMadaraLiveHealthCommand(const std::vector<std::string>& arguments);
void runMihonMadaraDraftCommand(const std::vector<std::string>& arguments);
void runMihonMangaThemesiaProfileCommand(const std::vector<std::string>& arguments);
void runMihonMangaThemesiaCorpusCommand(const std::vector<std::string>& arguments);
void runMihonMangaThemesiaDraftsCommand(const std::vector<std::string>& arguments);
void runMihonMangaThemesiaLiveHealthCommand(const std::vector<std::string>& arguments);
void runDefinitionLiveHealthCommand(const std::vector<std::string>& arguments);
void runDefinitionAuditCommand(const std::vector<std::string>& arguments);
void runDefinitionReportCommand(const std::vector<std::string>& arguments);
void runDefinitionTraceCommand(const std::vector<std::string>& arguments);
void runDefinitionUpdatesCommand(const std::vector<std::string>& arguments);
void runDefinitionCollectionsCommand(const std::vector<std::string>& arguments);
void runMadaraTemplateCommand(const std::vector<std::string>& arguments);
void runMangaThemesiaTemplateCommand(const std::vector<std::string>& arguments);
void runRepositoryCommand(const std::vector<std::string>& arguments);
void runRepositoryEnrollmentCommand(const std::vector<std::string>& arguments);
void runRepositoryEnrollmentCreateCommand(const std::vector<std::string>& arguments);
void runRepositorySignCommand(const std::vector<std::string>& arguments);
void runRepositoryCreateCommand(const std::vector<std::string>& arguments);
void runRepositoryUpdateCommand(const std::vector<std::string>& arguments);
void runRepositoryVerifyCommand(const std::vector<std::string>& arguments);
void runDefinitionCommand(const std::vector<std::string>& arguments);
void runPackageCommand(const std::vector<std::string>& arguments);
void runPackageIconCommand(const std::vector<std::string>& arguments);
void runPackageCreateCommand(const std::vector<std::string>& arguments);
void runFixtureHealthCommand(const std::vector<std::string>& arguments);

}  // namespace karvel::cli
