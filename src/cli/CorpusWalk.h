#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mihon-migration/MihonCorpusGroup.h"
#include "mihon-migration/MihonSourceInput.h"
#include "platform/FileSystem.h"

namespace karvel::cli {

/// Which extensions a corpus walk keeps, judged by their build scripts.
enum class CorpusTheme { madara, mangaThemesia, any };

/// A theme's test of an extension's build script (absolute path and text); an
/// empty function keeps every extension.
using BuildManifestTest = std::function<bool(const MihonSourceInput&)>;

/// The names of the visible, non-link subdirectories of `directory`, in NFC code
/// point order. `invalidCorpus` when `directory` is not a directory or is a link.
std::vector<std::string> listSubdirectories(FileSystem& fileSystem, const std::string& directory);

/// One group per extension directory `src/<language>/<extension>` of a
/// Keiyoushi-style repository that has a `build.gradle.kts` and passes the theme
/// test, in walk order; its inputs are the extension's `.kt` files (absolute
/// paths). Links are never followed. All or nothing: throws `invalidCorpus`
/// (tree shape, 1 to 5,000 groups, 20,000 entries per extension, non-UTF-8
/// names), the file reading errors, `invalidUTF8`, or a platform error.
std::vector<MihonCorpusGroup> loadCorpus(FileSystem& fileSystem, const std::string& root, CorpusTheme theme);
/// The same walk with a theme test of the caller's.
std::vector<MihonCorpusGroup> loadCorpus(FileSystem& fileSystem, const std::string& root,
                                         const BuildManifestTest& keeps);

/// The revision a corpus command passes on: its argument after the root, if any
/// (`arguments` starts with the command word).
std::optional<std::string> corpusRevision(const std::vector<std::string>& arguments);

/// The first group whose id equals `id` exactly, or null.
const MihonCorpusGroup* findCorpusGroup(const std::vector<MihonCorpusGroup>& groups, std::string_view id);

}  // namespace karvel::cli
