#include "cli/CorpusWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <numeric>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "cli/SourceInputs.h"
#include "mihon-migration/TextOrdering.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace karvel::cli {

namespace {

constexpr std::size_t maximumGroups = 5'000;
constexpr std::size_t maximumEntriesPerExtension = 20'000;

/// lstat, failing with the platform's error (a missing item included).
struct stat statusOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throw FileError(FileError::Kind::system, path, errno);
    return status;
}

/// The root as an absolute directory path with "." and ".." segments resolved by
/// text alone; no link is looked at.
std::string normalizedRoot(const std::string& root) {
    std::string absolute = root;
    if (absolute.empty() || absolute.front() != '/') {
        std::string directory(4096, '\0');
        while (::getcwd(directory.data(), directory.size()) == nullptr) {
            if (errno != ERANGE) throw FileError(FileError::Kind::system, ".", errno);
            directory.resize(directory.size() * 2);
        }
        directory.resize(directory.find('\0'));
        absolute = joinPath(directory, root);
    }
    std::vector<std::string_view> segments;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string normalized;
    for (auto segment : segments) {
        normalized += '/';
        normalized += segment;
    }
    return normalized.empty() ? "/" : normalized;
}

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

/// Adds the absolute paths of the regular `.kt` files below `directory` to `paths`,
/// skipping hidden entries and never entering a link; counts every entry met.
void collectKotlinSources(const std::string& directory, std::size_t& entryCount, std::vector<std::string>& paths,
                          bool isExtensionRoot) {
    std::vector<std::string> names;
    try {
        names = listDirectory(directory);
    } catch (const FileError&) {
        if (isExtensionRoot) throw CLIError::invalidCorpus();
        throw;
    }
    for (const auto& name : names) {
        if (++entryCount > maximumEntriesPerExtension) throw CLIError::invalidCorpus();
        if (!text::isValidUTF8(name)) throw CLIError::invalidCorpus();
        std::string path = joinPath(directory, name);
        switch (fileKind(path)) {
        case FileKind::directory: collectKotlinSources(path, entryCount, paths, false); break;
        case FileKind::regular:
            if (isKotlinSourceName(name)) paths.push_back(std::move(path));
            break;
        default: break;  // links are not followed; other kinds are not sources
        }
    }
}

BuildManifestTest themeTest(CorpusTheme theme) {
    switch (theme) {
    case CorpusTheme::any: return {};
    case CorpusTheme::madara:
    case CorpusTheme::mangaThemesia: break;
    }
    // The theme tests belong to the theme profilers, which plug in here.
    throw std::logic_error("no build script test for this corpus theme");
}

}  // namespace

std::vector<std::string> listSubdirectories(const std::string& directory) {
    const auto status = statusOf(directory);
    if (!S_ISDIR(status.st_mode)) throw CLIError::invalidCorpus();
    std::vector<std::string> names;
    for (auto& name : listDirectory(directory)) {
        if (fileKind(joinPath(directory, name)) == FileKind::directory) names.push_back(std::move(name));
    }
    sortNames(names);
    return names;
}

std::vector<MihonCorpusGroup> loadCorpus(const std::string& root, CorpusTheme theme) {
    return loadCorpus(root, themeTest(theme));
}

std::vector<MihonCorpusGroup> loadCorpus(const std::string& root, const BuildManifestTest& keeps) {
    const std::string sources = joinPath(normalizedRoot(root), "src");
    std::vector<MihonCorpusGroup> groups;
    for (const auto& language : listSubdirectories(sources)) {
        const std::string languageDirectory = joinPath(sources, language);
        for (const auto& extension : listSubdirectories(languageDirectory)) {
            const std::string extensionDirectory = joinPath(languageDirectory, extension);
            std::string scriptPath = joinPath(extensionDirectory, "build.gradle.kts");
            struct stat status {};
            if (::lstat(scriptPath.c_str(), &status) != 0 && errno == ENOENT) continue;
            std::string script = readRegularFile(scriptPath, kotlinSourceFileLimit);
            if (!text::isValidUTF8(script)) throw CLIError::invalidUTF8();
            MihonSourceInput buildManifest{std::move(scriptPath), std::move(script)};
            if (keeps && !keeps(buildManifest)) continue;
            if (!text::isValidUTF8(language) || !text::isValidUTF8(extension)) throw CLIError::invalidCorpus();

            std::size_t entryCount = 0;
            std::vector<std::string> paths;
            collectKotlinSources(extensionDirectory, entryCount, paths, true);
            mihon::sortCanonical(paths);
            groups.push_back(MihonCorpusGroup{language + "/" + extension, readSourceInputs(paths),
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
