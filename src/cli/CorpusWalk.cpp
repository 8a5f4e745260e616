#include "cli/CorpusWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "cli/SourceInputs.h"
#include "mihon-migration/MadaraSourceProfiler.h"
#include "mihon-migration/MangaThemesiaSourceProfiler.h"
#include "mihon-migration/TextOrdering.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace karvel::cli {

namespace {

constexpr std::size_t maximumGroups = 5'000;
constexpr std::size_t maximumEntriesPerExtension = 20'000;

/// Sorts names by the code points of their NFC forms, stably; a name that is not
/// UTF-8 sorts by its bytes.
void sortNames(std::vector<std::string>& names) {
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const auto& name : names) keys.push_back(text::isValidUTF8(name) ? mihon::canonicalKey(name) : name);
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t index : order) sorted.push_back(std::move(names[index]));
    names = std::move(sorted);
}

bool isKotlinSourceName(std::string_view name) {
    // The extension is exactly "kt", case counting: "NOTES.KT" and "extra.kts" are not sources.
    return name.size() > 3 && name.substr(name.size() - 3) == ".kt";
}

/// Adds the absolute paths of the regular `.kt` files among `entries` (those of
/// the directory `path`) and below them to `paths`, skipping hidden entries and
/// never entering a link; counts every entry met.
void collectKotlinSources(FileSystem& fileSystem, const std::string& path,
                          const std::vector<DirectoryEntry>& entries, std::size_t& entryCount,
                          std::vector<std::string>& paths) {
    for (const auto& entry : entries) {
        if (++entryCount > maximumEntriesPerExtension) throw CLIError::invalidCorpus();
        if (!text::isValidUTF8(entry.name)) throw CLIError::invalidCorpus();
        if (entry.kind == FileKind::directory) {
            const std::string child = joinPath(path, entry.name);
            collectKotlinSources(fileSystem, child, fileSystem.list(child), entryCount, paths);
        } else if (entry.kind == FileKind::regular && isKotlinSourceName(entry.name)) {
            paths.push_back(joinPath(path, entry.name));
        }
        // Links are not followed; other kinds are not sources.
    }
}

/// The sorted names of the visible subdirectories of a corpus directory, links
/// left out; `invalidCorpus` when `path` is no directory or is a link.
std::vector<std::string> subdirectoryNames(FileSystem& fileSystem, const std::string& path) {
    const auto attributes = fileSystem.attributes(path);
    // Nothing there: the listing names the reason (a missing item, a file on the way).
    if (!attributes) fileSystem.list(path);
    if (!attributes || attributes->kind != FileKind::directory) throw CLIError::invalidCorpus();
    std::vector<std::string> names;
    for (auto& entry : fileSystem.list(path)) {
        if (entry.kind == FileKind::directory) names.push_back(std::move(entry.name));
    }
    sortNames(names);
    return names;
}

/// False only when nothing is at `path`; a path that cannot even be examined is
/// left for the read to report.
bool buildScriptMayExist(FileSystem& fileSystem, const std::string& path) {
    try {
        return fileSystem.attributes(path).has_value();
    } catch (const FileError&) {
        return true;
    }
}

BuildManifestTest themeTest(CorpusTheme theme) {
    switch (theme) {
    case CorpusTheme::any: return {};
    case CorpusTheme::madara: return &MadaraSourceProfiler::isMadaraBuildManifest;
    case CorpusTheme::mangaThemesia: return &MangaThemesiaSourceProfiler::isMangaThemesiaBuildManifest;
    }
    throw std::logic_error("no build script test for this corpus theme");
}

}  // namespace

std::optional<std::string> corpusRevision(const std::vector<std::string>& arguments) {
    if (arguments.size() > 2) return arguments[2];
    return std::nullopt;
}

std::vector<std::string> listSubdirectories(FileSystem& fileSystem, const std::string& directory) {
    return subdirectoryNames(fileSystem, directory);
}

std::vector<MihonCorpusGroup> loadCorpus(FileSystem& fileSystem, const std::string& root, CorpusTheme theme) {
    return loadCorpus(fileSystem, root, themeTest(theme));
}

std::vector<MihonCorpusGroup> loadCorpus(FileSystem& fileSystem, const std::string& root,
                                         const BuildManifestTest& keeps) {
    const std::string sourcesPath = joinPath(normalizedPath(root, fileSystem.currentDirectory()), "src");
    std::vector<MihonCorpusGroup> groups;
    for (const auto& language : subdirectoryNames(fileSystem, sourcesPath)) {
        const std::string languagePath = joinPath(sourcesPath, language);
        for (const auto& extension : subdirectoryNames(fileSystem, languagePath)) {
            const std::string extensionPath = joinPath(languagePath, extension);
            std::string scriptPath = joinPath(extensionPath, "build.gradle.kts");
            if (!buildScriptMayExist(fileSystem, scriptPath)) continue;
            std::string script = readInputFile(fileSystem, scriptPath, kotlinSourceFileLimit);
            if (!text::isValidUTF8(script)) throw CLIError::invalidUTF8();
            MihonSourceInput buildManifest{std::move(scriptPath), std::move(script)};
            if (keeps && !keeps(buildManifest)) continue;
            if (!text::isValidUTF8(language) || !text::isValidUTF8(extension)) throw CLIError::invalidCorpus();

            std::size_t entryCount = 0;
            std::vector<std::string> paths;
            std::vector<DirectoryEntry> entries;
            try {
                entries = fileSystem.list(extensionPath);
            } catch (const FileError&) {
                throw CLIError::invalidCorpus();
            }
            collectKotlinSources(fileSystem, extensionPath, entries, entryCount, paths);
            mihon::sortCanonical(paths);
            groups.push_back(MihonCorpusGroup{language + "/" + extension, readSourceInputs(fileSystem, paths),
                                              std::move(buildManifest)});
        }
    }
    if (groups.empty() || groups.size() > maximumGroups) throw CLIError::invalidCorpus();
    return groups;
}

const MihonCorpusGroup* findCorpusGroup(const std::vector<MihonCorpusGroup>& groups, std::string_view id) {
    auto found = std::find_if(groups.begin(), groups.end(), [&](const MihonCorpusGroup& group) { return group.id == id; });
    return found != groups.end() ? &*found : nullptr;
}

}  // namespace karvel::cli
