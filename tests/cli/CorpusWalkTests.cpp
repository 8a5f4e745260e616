/*
 * Exercises loadCorpus, which walks the `src` tree of a repository on disk and returns one group
 * per extension directory that has a build script, with that script and its `.kt` inputs read in.
 * The tests use checked-in fixture trees and trees built in temporary directories, covering theme
 * selection, the order of names, refusal of links, size limits and UTF-8 checks. Failures are
 * compared as text through failureOf, so the exact messages are pinned here as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "cli/CLIError.h"
#include "cli/CorpusWalk.h"
#include "cli/CLITestSupport.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

// The real file system: every test here reads actual directories, and some create links and
// thousands of files.
FileSystem& files = systemFileSystem();

namespace fs = std::filesystem;
using cli::CorpusTheme;
using cli::loadCorpus;
using testing::failureOf;
using testing::fixturePath;
using testing::TemporaryDirectory;

// The one message shared by refusals of the tree's shape or size: a linked `src`, too many entries
// or groups, a name that is not UTF-8, or a theme that selects no extension.
const std::string invalidCorpus = "corpus must be a regular Keiyoushi-style repository tree within tooling limits";
// A small build script that reads without error, used where only the presence of a script matters.
const std::string script = "keiyoushi { source { name = \"X\"\n lang = \"en\"\n baseUrl = \"https://x.example.org\" } }\n";

// Ids in the order loadCorpus returned them, so each comparison checks the sorting as well as the
// contents.
std::vector<std::string> idsOf(const std::vector<MihonCorpusGroup>& groups) {
    std::vector<std::string> ids;
    for (const auto& group : groups) ids.push_back(group.id);
    return ids;
}

std::vector<std::string> pathsOf(const MihonCorpusGroup& group) {
    std::vector<std::string> paths;
    for (const auto& input : group.inputs) paths.push_back(input.path);
    return paths;
}

/// Creates `count` empty files `prefix0`, `prefix1`, … in an existing directory.
void createEmptyFiles(const std::string& prefix, int count) {
    // Each temporary ofstream creates an empty file and closes it at the end of the statement, so
    // no handles pile up over thousands of files.
    for (int i = 0; i < count; ++i) std::ofstream(prefix + std::to_string(i));
}

/// A copy of the miniature repository in `directory`, returning its root.
std::string copyOfMiniature(const TemporaryDirectory& directory) {
    const std::string root = directory.file("mini");
    // Tests that add links or replace files work on this copy so the fixture itself stays
    // unchanged.
    fs::copy(fixturePath("keiyoushi-mini"), root, fs::copy_options::recursive);
    return root;
}

TEST(CorpusWalkTests, FormsOneGroupPerExtensionWithABuildScript) {
    const std::string root = fixturePath("keiyoushi-mini");
    const auto groups = loadCorpus(files, root, CorpusTheme::any);
    // Ids are the language directory and the extension directory joined by a slash. en/emptyext is
    // listed although it has no inputs, since a build script alone forms a group.
    EXPECT_EQ(idsOf(groups),
              (std::vector<std::string>{"en/brokenstring", "en/democonvert", "en/demotypical", "en/emptyext", "es/demomadara"}));

    // Absolute paths in text order; only regular files whose extension is exactly "kt".
    const std::string typical = root + "/src/en/demotypical/src/example/demotypical/";
    // groups[2] is en/demotypical and groups[1] en/democonvert, by the order checked just above.
    EXPECT_EQ(pathsOf(groups[2]), (std::vector<std::string>{typical + "DemoTypical.kt", typical + "DemoTypicalDto.kt"}));
    EXPECT_EQ(pathsOf(groups[1]),
              (std::vector<std::string>{root + "/src/en/democonvert/src/example/democonvert/DemoConvert.kt"}));
    EXPECT_EQ(groups[2].inputs[0].contents, testing::readFile(typical + "DemoTypical.kt"));
    EXPECT_TRUE(groups[3].inputs.empty());
    for (const auto& group : groups) {
        // ASSERT rather than EXPECT, because the next lines dereference the manifest.
        ASSERT_TRUE(group.buildManifest);
        EXPECT_EQ(group.buildManifest->path, root + "/src/" + group.id + "/build.gradle.kts");
        EXPECT_EQ(group.buildManifest->contents, testing::readFile(group.buildManifest->path));
    }

    // The root is normalised by text: the same groups and paths.
    EXPECT_EQ(loadCorpus(files, root + "/src/.././/", CorpusTheme::any), groups);

    // Lookup by id is exact and case-sensitive: the same id with different letter case finds
    // nothing.
    ASSERT_NE(cli::findCorpusGroup(groups, "en/demotypical"), nullptr);
    EXPECT_EQ(cli::findCorpusGroup(groups, "en/demotypical")->inputs.size(), 2u);
    EXPECT_EQ(cli::findCorpusGroup(groups, "en/DemoTypical"), nullptr);

    // A theme test of the caller's selects among the extensions with a build script.
    const auto spanish = loadCorpus(files, root, [](const MihonSourceInput& manifest) {
        return manifest.contents.find("lang = \"es\"") != std::string::npos;
    });
    EXPECT_EQ(idsOf(spanish), std::vector<std::string>{"es/demomadara"});
}

TEST(CorpusWalkTests, KeepsTheExtensionsOfATheme) {
    EXPECT_EQ(idsOf(loadCorpus(files, fixturePath("keiyoushi-mini"), CorpusTheme::madara)),
              std::vector<std::string>{"es/demomadara"});
    const auto madara = loadCorpus(files, fixturePath("theme-corpus"), CorpusTheme::madara);
    EXPECT_EQ(idsOf(madara), (std::vector<std::string>{"en/ajaxless", "en/bodyless", "en/customchapters", "en/examplescans",
                                                       "en/filteronly", "en/nonliteral", "en/selectorscans",
                                                       "en/twofiles", "en/unsupportedsel", "pt/exemplo"}));
    EXPECT_EQ(idsOf(loadCorpus(files, fixturePath("theme-corpus"), CorpusTheme::mangaThemesia)),
              (std::vector<std::string>{"en/themesiaalt", "en/themesiahttp", "en/themesialexerror",
                                        "en/themesianoclass", "en/themesiaone", "en/themesiaprefs",
                                        "en/themesiarouting"}));
    // A theme that selects no extension is refused with the shape message instead of yielding an
    // empty list.
    EXPECT_EQ(failureOf([&] { loadCorpus(files, fixturePath("keiyoushi-mini"), CorpusTheme::mangaThemesia); }),
              invalidCorpus);
    // Hidden files and other extensions are no inputs.
    const std::string twoFiles = fixturePath("theme-corpus") + "/src/en/twofiles/";
    EXPECT_EQ(pathsOf(*cli::findCorpusGroup(madara, "en/twofiles")),
              (std::vector<std::string>{twoFiles + "Interceptors.kt", twoFiles + "Source.kt"}));

    // A build script the lexer cannot read ends the walk.
    TemporaryDirectory directory;
    directory.write("src/en/broken/build.gradle.kts", "keiyoushi {\n    theme = \"madara\n}\n");
    EXPECT_EQ(testing::failureOf([&] { loadCorpus(files, directory.path(), CorpusTheme::madara); }),
              "unterminatedString(line: 2)");
}

TEST(CorpusWalkTests, NeverFollowsLinks) {
    TemporaryDirectory directory;
    const std::string root = copyOfMiniature(directory);
    const std::string convert = root + "/src/en/democonvert";
    // Four kinds of link: a directory link beside an extension, a loop back up the tree, a file
    // link with a `.kt` name, and a link to a directory outside the root. None of them adds a
    // group or an input.
    fs::create_directory_symlink("democonvert", root + "/src/en/linked");
    fs::create_directory_symlink("../..", convert + "/src/loop");
    fs::create_symlink("example/democonvert/DemoConvert.kt", convert + "/src/Linked.kt");
    fs::create_directory_symlink(fixturePath("keiyoushi-mini/src/es"), root + "/src/es-linked");

    const auto groups = loadCorpus(files, root, CorpusTheme::any);
    EXPECT_EQ(idsOf(groups),
              (std::vector<std::string>{"en/brokenstring", "en/democonvert", "en/demotypical", "en/emptyext", "es/demomadara"}));
    // Linked.kt and the loop are skipped, so democonvert still has only its one real file.
    EXPECT_EQ(pathsOf(groups[1]), std::vector<std::string>{convert + "/src/example/democonvert/DemoConvert.kt"});

    // A build script that is a link, or a directory, fails the whole walk.
    fs::remove(root + "/src/en/emptyext/build.gradle.kts");
    // Even a link to a valid script is refused, and the error ends the whole walk instead of
    // dropping one group.
    fs::create_symlink("../demotypical/build.gradle.kts", root + "/src/en/emptyext/build.gradle.kts");
    EXPECT_EQ(failureOf([&] { loadCorpus(files, root, CorpusTheme::any); }), "input must be a regular, non-symlink file");
    fs::remove(root + "/src/en/emptyext/build.gradle.kts");
    fs::create_directory(root + "/src/en/emptyext/build.gradle.kts");
    EXPECT_EQ(failureOf([&] { loadCorpus(files, root, CorpusTheme::any); }), "input must be a regular, non-symlink file");

    // "src" itself must be a directory and no link.
    TemporaryDirectory other;
    // Everything under the linked `src` is valid, so the refusal comes from the link alone.
    fs::create_directory_symlink(root + "/src", other.file("src"));
    EXPECT_EQ(failureOf([&] { loadCorpus(files, other.path(), CorpusTheme::any); }), invalidCorpus);
}

TEST(CorpusWalkTests, SortsNamesByTheirCanonicalCodePoints) {
    TemporaryDirectory directory;
    // A decomposed "é" sorts as the composed one: after every ASCII letter.
    for (const std::string name : {"zeta", "e\xCC\x81t\xC3\xA9", "alpha"}) {
        directory.write("src/fr/" + name + "/build.gradle.kts", script);
    }
    directory.write("src/fr/zeta/b.kt", "");
    directory.write("src/fr/zeta/B.kt", "");
    directory.write("src/fr/zeta/a/z.kt", "");
    directory.write("src/fr/zeta/a.kt", "");
    const auto groups = loadCorpus(files, directory.path(), CorpusTheme::any);
    EXPECT_EQ(idsOf(groups), (std::vector<std::string>{"fr/alpha", "fr/zeta", "fr/e\xCC\x81t\xC3\xA9"}));
    const std::string zeta = directory.path() + "/src/fr/zeta/";
    // Paths sort by code point over the whole relative path: "B.kt" before "a.kt" since uppercase
    // comes first, and "a.kt" before "a/z.kt" since '.' is below '/'. Files and subdirectory
    // contents are therefore interleaved, and "b.kt" comes last.
    EXPECT_EQ(pathsOf(groups[1]), (std::vector<std::string>{zeta + "B.kt", zeta + "a.kt", zeta + "a/z.kt", zeta + "b.kt"}));
    // Directory listing uses the same order as the groups above, with the non-ASCII name last.
    EXPECT_EQ(cli::listSubdirectories(files, directory.path() + "/src/fr"),
              (std::vector<std::string>{"alpha", "zeta", "e\xCC\x81t\xC3\xA9"}));
}

TEST(CorpusWalkTests, RefusesTreesOutsideItsLimits) {
    {
        // 20,000 entries in one extension are read; the 20,001st fails.
        TemporaryDirectory directory;
        directory.write("src/en/big/build.gradle.kts", script);
        // The script, the "res" directory and 19,998 files in it.
        fs::create_directories(directory.file("src/en/big/res"));
        createEmptyFiles(directory.file("src/en/big/res/f"), 19'998);
        // Hidden entries are neither walked nor counted.
        directory.write("src/en/big/.gradle/cache.kt", "");
        // "<no error>" is failureOf's text for a call that returns normally; the hidden `.gradle`
        // entries do not push the count over 20,000.
        EXPECT_EQ(failureOf([&] { loadCorpus(files, directory.path(), CorpusTheme::any); }), "<no error>");
        // One more visible file makes 20,001 entries in the extension.
        directory.write("src/en/big/res/one-more", "");
        EXPECT_EQ(failureOf([&] { loadCorpus(files, directory.path(), CorpusTheme::any); }), invalidCorpus);
    }
    {
        // 5,000 groups are accepted, 5,001 are not.
        TemporaryDirectory directory;
        // The 5,000 extensions are spread over four language directories, x0 to x3, so the limit
        // counts groups across languages, not per directory. Empty scripts are enough for
        // CorpusTheme::any.
        for (int i = 0; i < 5'000; ++i) directory.write("src/x" + std::to_string(i % 4) + "/e" + std::to_string(i) + "/build.gradle.kts", "");
        EXPECT_EQ(loadCorpus(files, directory.path(), CorpusTheme::any).size(), 5'000u);
        directory.write("src/x0/last/build.gradle.kts", "");
        EXPECT_EQ(failureOf([&] { loadCorpus(files, directory.path(), CorpusTheme::any); }), invalidCorpus);
    }
}

TEST(CorpusWalkTests, RefusesNamesAndTextsThatAreNotUTF8) {
    TemporaryDirectory directory;
    directory.write("src/en/good/build.gradle.kts", script);
    // Outside any selected extension a name is not looked at.
    directory.write("src/en/unbuilt/\xFF.kt", "");
    EXPECT_EQ(loadCorpus(files, directory.path(), CorpusTheme::any).size(), 1u);

    // The literal is split because "\xFEd" would read 'd' as another hex digit of the escape.
    directory.write("src/en/good/\xFE" "dir/A.kt", "");
    EXPECT_EQ(failureOf([&] { loadCorpus(files, directory.path(), CorpusTheme::any); }), invalidCorpus);
    fs::remove_all(directory.path() + "/src/en/good/\xFE" "dir");

    // Bad bytes inside a file's text get their own message, distinct from the bad-name refusal
    // above.
    directory.write("src/en/good/Bad.kt", "val s = \"\xFF\"\n");
    EXPECT_EQ(failureOf([&] { loadCorpus(files, directory.path(), CorpusTheme::any); }), "source input must be UTF-8");
    fs::remove(directory.path() + "/src/en/good/Bad.kt");
    // The build script's text is held to the same UTF-8 rule as the `.kt` inputs.
    directory.write("src/en/good/build.gradle.kts", "\xC3(");
    EXPECT_EQ(failureOf([&] { loadCorpus(files, directory.path(), CorpusTheme::any); }), "source input must be UTF-8");
}

}  // namespace
}  // namespace karvel
