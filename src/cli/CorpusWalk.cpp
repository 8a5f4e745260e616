#include "cli/CorpusWalk.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <numeric>
#include <optional>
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

enum class EntryKind { regular, directory, link, other };

struct DirectoryEntry {
    std::string name;
    EntryKind kind;
};

/// An open directory, read once. Kinds come from the listing itself where the file
/// system gives them, so a walk of thousands of files makes no stat call per entry;
/// names are looked up relative to the directory, never through the whole path.
class Directory {
public:
    /// Opens `name` inside `parent` (or the path `name` when `parent` is AT_FDCWD)
    /// without following a final link. Throws the platform's error.
    Directory(int parent, const std::string& name, const std::string& path) {
        const int descriptor = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) throw FileError(FileError::Kind::system, path, errno);
        directory_ = ::fdopendir(descriptor);
        if (directory_ == nullptr) {
            const int error = errno;
            ::close(descriptor);
            throw FileError(FileError::Kind::system, path, error);
        }
    }
    ~Directory() { ::closedir(directory_); }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    int descriptor() const { return ::dirfd(directory_); }

    /// The visible entries (names not beginning with "."), in no particular order.
    /// An entry whose kind cannot be told is left out.
    std::vector<DirectoryEntry> visibleEntries(const std::string& path) const {
        std::vector<DirectoryEntry> entries;
        errno = 0;
        while (const dirent* entry = ::readdir(directory_)) {
            const std::string_view name = entry->d_name;
            if (name.empty() || name.front() == '.') continue;
            EntryKind kind = EntryKind::other;
            switch (entry->d_type) {
            case DT_REG: kind = EntryKind::regular; break;
            case DT_DIR: kind = EntryKind::directory; break;
            case DT_LNK: kind = EntryKind::link; break;
            case DT_UNKNOWN: {
                struct stat status {};
                if (::fstatat(descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
                kind = S_ISREG(status.st_mode)   ? EntryKind::regular
                       : S_ISDIR(status.st_mode) ? EntryKind::directory
                       : S_ISLNK(status.st_mode) ? EntryKind::link
                                                 : EntryKind::other;
                break;
            }
            default: break;
            }
            entries.push_back({std::string(name), kind});
            errno = 0;
        }
        if (errno != 0) throw FileError(FileError::Kind::system, path, errno);
        return entries;
    }

private:
    DIR* directory_ = nullptr;
};

/// Adds the absolute paths of the regular `.kt` files below `directory` to `paths`,
/// skipping hidden entries and never entering a link; counts every entry met.
void collectKotlinSources(const Directory& directory, const std::string& path, std::size_t& entryCount,
                          std::vector<std::string>& paths) {
    for (auto& entry : directory.visibleEntries(path)) {
        if (++entryCount > maximumEntriesPerExtension) throw CLIError::invalidCorpus();
        if (!text::isValidUTF8(entry.name)) throw CLIError::invalidCorpus();
        if (entry.kind == EntryKind::directory) {
            const std::string child = joinPath(path, entry.name);
            collectKotlinSources(Directory(directory.descriptor(), entry.name, child), child, entryCount, paths);
        } else if (entry.kind == EntryKind::regular && isKotlinSourceName(entry.name)) {
            paths.push_back(joinPath(path, entry.name));
        }
        // Links are not followed; other kinds are not sources.
    }
}

/// The sorted names of the visible subdirectories, links left out.
std::vector<std::string> subdirectoryNames(const Directory& directory, const std::string& path) {
    std::vector<std::string> names;
    for (auto& entry : directory.visibleEntries(path)) {
        if (entry.kind == EntryKind::directory) names.push_back(std::move(entry.name));
    }
    sortNames(names);
    return names;
}

/// `directory` opened after checking that it is a directory and not a link.
Directory openCorpusDirectory(int parent, const std::string& name, const std::string& path) {
    struct stat status {};
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        throw FileError(FileError::Kind::system, path, errno);
    }
    if (!S_ISDIR(status.st_mode)) throw CLIError::invalidCorpus();
    return Directory(parent, name, path);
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
    return subdirectoryNames(openCorpusDirectory(AT_FDCWD, directory, directory), directory);
}

std::vector<MihonCorpusGroup> loadCorpus(const std::string& root, CorpusTheme theme) {
    return loadCorpus(root, themeTest(theme));
}

std::vector<MihonCorpusGroup> loadCorpus(const std::string& root, const BuildManifestTest& keeps) {
    const std::string sourcesPath = joinPath(normalizedRoot(root), "src");
    const Directory sources = openCorpusDirectory(AT_FDCWD, sourcesPath, sourcesPath);
    std::vector<MihonCorpusGroup> groups;
    for (const auto& language : subdirectoryNames(sources, sourcesPath)) {
        const std::string languagePath = joinPath(sourcesPath, language);
        const Directory languageDirectory = openCorpusDirectory(sources.descriptor(), language, languagePath);
        for (const auto& extension : subdirectoryNames(languageDirectory, languagePath)) {
            const std::string extensionPath = joinPath(languagePath, extension);
            std::string scriptPath = joinPath(extensionPath, "build.gradle.kts");
            struct stat status {};
            if (::lstat(scriptPath.c_str(), &status) != 0 && errno == ENOENT) continue;
            std::string script = readRegularFile(scriptPath, kotlinSourceFileLimit);
            if (!text::isValidUTF8(script)) throw CLIError::invalidUTF8();
            MihonSourceInput buildManifest{std::move(scriptPath), std::move(script)};
            if (keeps && !keeps(buildManifest)) continue;
            if (!text::isValidUTF8(language) || !text::isValidUTF8(extension)) throw CLIError::invalidCorpus();

            std::size_t entryCount = 0;
            std::vector<std::string> paths;
            std::optional<Directory> extensionDirectory;
            try {
                extensionDirectory.emplace(languageDirectory.descriptor(), extension, extensionPath);
            } catch (const FileError&) {
                throw CLIError::invalidCorpus();
            }
            collectKotlinSources(*extensionDirectory, extensionPath, entryCount, paths);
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
