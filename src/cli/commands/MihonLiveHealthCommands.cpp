#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CLIError.h"
#include "cli/Commands.h"
#include "cli/CorpusWalk.h"
#include "cli/LiveCheckSetup.h"
#include "cli/ThemeDrafts.h"
#include "mihon-migration/MadaraDevelopmentManifestFactory.h"
#include "mihon-migration/MangaThemesiaDevelopmentManifestFactory.h"

namespace karvel::cli {

namespace {

/// The manifest and definition a theme extension's health check runs.
struct ThemeRun {
    SourceManifest manifest;
    DeclarativeSourceDefinition definition;
};

// <repository-root> <group-id> <query>: the query is checked before the tree is
// read; the draft and its development manifest are made before anything is sent.
void runThemeHealthCheck(const std::vector<std::string>& arguments, CommandContext& context, CorpusTheme theme,
                         const std::function<ThemeRun(const MihonCorpusGroup&)>& makeRun) {
    const std::string query = healthQuery(arguments[3]);
    const auto groups = loadCorpus(context.fileSystem, arguments[1], theme);
    const MihonCorpusGroup* group = findCorpusGroup(groups, arguments[2]);
    if (group == nullptr) throw CLIError::corpusGroupNotFound();
    ThemeRun run = makeRun(*group);
    LiveSourceStack stack = makeHealthRunStack(std::move(run.manifest), std::move(run.definition), context);
    printHealthRun(stack, query, context);
}

}  // namespace

// mihon-madara-live-health <repository-root> <group-id> <query>: a health run of a
// Madara extension's baseline draft against its live site.
void runMihonMadaraLiveHealthCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    runThemeHealthCheck(arguments, context, CorpusTheme::madara, [](const MihonCorpusGroup& group) {
        auto draft = makeMadaraDraft(group);
        auto manifest = MadaraDevelopmentManifestFactory().make(draft);
        return ThemeRun{std::move(manifest), std::move(draft.definition)};
    });
}

// mihon-mangathemesia-live-health <repository-root> <group-id> <query>: the same for
// a MangaThemesia extension's generated draft.
void runMihonMangaThemesiaLiveHealthCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    runThemeHealthCheck(arguments, context, CorpusTheme::mangaThemesia, [](const MihonCorpusGroup& group) {
        auto generated = makeMangaThemesiaDraft(group);
        auto manifest = MangaThemesiaDevelopmentManifestFactory().make(generated);
        return ThemeRun{std::move(manifest), std::move(generated.draft.definition)};
    });
}

}  // namespace karvel::cli
