/*
 * Tests the package commands: package-create signs a manifest and definition into a .mangasource
 * file, package checks such a file against a base64 public key, and package-icon copies out its
 * icon. The Project fixture writes a manifest, definition and owner-only key into a temporary
 * directory and builds package-create argument lists. Most tests pin stdout, stderr and exit
 * status exactly. Failing runs must leave no output file or directory behind, which exists and
 * pathsBelow check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CommandHarness.h"
#include "cli/ValidationOnlyNetwork.h"
#include "contract/SourceError.h"
#include "platform/Crypto.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::fixturePath;
using testing::readFile;
using testing::runCommand;
using testing::runKarvel;
using testing::TemporaryDirectory;

// publicKey1 verifies packages signed with the Project key, as CreateThenCheckTheRealBinary shows,
// while publicKey2 does not.
constexpr const char* publicKey1 = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
constexpr const char* publicKey2 = "PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=";
// These two lines end every successful package-create output.
constexpr const char* keyLines =
    "public key (base64): 11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n"
    "public key fingerprint (sha256): 21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9\n";

/// A project to package: manifest, definition, the RFC 8032 test-1 key (0600).
struct Project {
    // directory is declared first so it is constructed before the member initialisers below, which
    // write into it.
    TemporaryDirectory directory;
    std::string manifest = directory.write("m.json", readFile(fixturePath("packaging/dev-manifest.json")));
    std::string definition = directory.write("d.json", readFile(fixturePath("declarative/d.json")));
    // ownerOnly sets mode 0600 on the freshly written key and passes its path on, so the
    // permission change fits in the initialiser.
    std::string key = ownerOnly(directory.write("k.key", "nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=\n"));

    std::string file(std::string_view name) const { return directory.file(name); }
    // The operands keep the order manifest, definition, key, output, and option flags are appended
    // only after them.
    std::vector<std::string> create(std::string output, std::vector<std::string> options = {}) const {
        std::vector<std::string> arguments{"package-create", manifest, definition, key, std::move(output)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }

private:
    static std::string ownerOnly(std::string path) {
        ::chmod(path.c_str(), 0600);
        return path;
    }
};

// lstat does not follow symlinks, so a dangling link counts as existing while its missing target
// does not.
bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

TEST(PackageCommands, CreateThenCheckTheRealBinary) {
    Project project;
    const std::string package = project.file("out/p.mangasource");
    const auto created = runKarvel(project.create(package));
    // The output path's "out" directory does not exist beforehand, so creation also makes missing
    // parent directories.
    EXPECT_EQ(created.out, std::string("created package: dev.example.src 1.0.0\n") + keyLines);
    EXPECT_EQ(created.err, "");
    EXPECT_EQ(created.status, 0);

    const auto valid = runKarvel({"package", package, publicKey1});
    EXPECT_EQ(valid.out, "valid admissible package: dev.example.src 1.0.0\n");
    EXPECT_EQ(valid.status, 0);

    // A well-formed key that did not sign the package fails with invalidSignature and prints
    // nothing to stdout.
    const auto otherKey = runKarvel({"package", package, publicKey2});
    EXPECT_EQ(otherKey.out, "");
    EXPECT_EQ(otherKey.err, "error: invalidSignature\n");
    EXPECT_EQ(otherKey.status, 1);

    // The key is decoded before the package is looked for.
    const auto notBase64 = runKarvel({"package", project.file("missing"), "not base64!"});
    EXPECT_EQ(notBase64.err, "error: public key must be base64-encoded Ed25519 raw key data\n");
    EXPECT_EQ(notBase64.status, 1);

    // A manifest that never ends fails at once instead of being read whole.
    const auto endless = runKarvel({"package-create", "/dev/zero", project.definition, project.key,
                                    project.file("z.mangasource")});
    // /dev/zero is a character device, so it is refused as non-regular, and no package file is
    // created.
    EXPECT_EQ(endless.err, "error: input must be a regular, non-symlink file\n");
    EXPECT_FALSE(exists(project.file("z.mangasource")));

    // Each argument list is one operand short of its command's form.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"package", "a"}, {"package-create", "a", "b", "c"}, {"package-icon", "a"}}) {
        const auto usage = runKarvel(arguments);
        EXPECT_EQ(usage.out, "") << arguments[0];
        EXPECT_EQ(usage.err.rfind("error: usage", 0), 0u) << arguments[0] << ": " << usage.err;
        EXPECT_EQ(usage.status, 1) << arguments[0];
    }
}

TEST(PackageCommands, CreateListsTheHashesOfItsResources) {
    Project project;
    // 1000 bytes of 0x89 stand in for the icon contents.
    const std::string icon(1000, '\x89');
    const std::string filters = "[{\"id\":\"genre\"}]";
    const auto iconPath = project.directory.write("i.png", icon);
    const auto filtersPath = project.directory.write("f.json", filters);

    const auto run = runCommand(project.create(project.file("p.mangasource"),
                                               {"--icon", iconPath, "--filters", filtersPath}));
    // Each bundled resource is listed with the SHA-256 hex of its exact bytes, icon before
    // filters, between the created line and the key lines.
    EXPECT_EQ(run.out, "created package: dev.example.src 1.0.0\n"
                       "  icon.png: " + sha256Hex(icon) + "\n"
                       "  filters.json: " + sha256Hex(filters) + "\n" + keyLines);
    EXPECT_EQ(run.status, 0);

    // A resource that is not given is simply not listed.
    const auto iconOnly = runCommand(project.create(project.file("q.mangasource"), {"--icon", iconPath}));
    EXPECT_EQ(iconOnly.out, "created package: dev.example.src 1.0.0\n"
                            "  icon.png: " + sha256Hex(icon) + "\n" + keyLines);
}

TEST(PackageCommands, CreateFailuresLeaveNoFile) {
    Project project;
    const auto readable = project.directory.write("r.json", "[]");
    // 262,145 bytes is one byte past 256 × 1024.
    const auto bigIcon = project.directory.write("big.png", std::string(262'145, 'x'));
    const auto native = project.directory.write(
        "native.json", [&] {
            std::string text = readFile(project.manifest);
            // 13 is the length of "\"declarative\"", quotes included, so only that token is
            // swapped for "\"native\"".
            text.replace(text.find("\"declarative\""), 13, "\"native\"");
            return text;
        }());
    const auto emptyObject = project.directory.write("empty.json", "{}");
    const std::string fifo = project.file("fifo");
    // Opening a FIFO for reading would block until a writer appears, so the command must refuse it
    // by file type instead of reading it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The usage text is captured once from "package" with no operands and reused as the expected
    // stderr. The assertion after the loop confirms it really is the usage error.
    const std::string usage = runCommand({"package"}).err;

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"filters twice", project.create(project.file("o"), {"--filters", readable, "--filters", readable}),
         "error: resource option --filters was given more than once\n"},
        {"icon without value", project.create(project.file("o"), {"--icon"}), usage},
        {"unknown option, readable file", project.create(project.file("o"), {"--bogus", readable}), usage},
        {"unknown option, missing file", project.create(project.file("o"), {"--bogus", project.file("none")}),
         "error: input must be a regular, non-symlink file\n"},
        {"icon over its limit", project.create(project.file("o"), {"--icon", bigIcon}),
         "error: input exceeds the supported size limit\n"},
        {"native manifest", {"package-create", native, project.definition, project.key, project.file("o")},
         "error: unsupportedImplementation(SourceAPI.SourceImplementation.native)\n"},
        {"payload that is no definition",
         {"package-create", project.manifest, emptyObject, project.key, project.file("o")},
         "error: invalidDeclarativePayload\n"},
        {"manifest is a FIFO", {"package-create", fifo, project.definition, project.key, project.file("o")},
         "error: input must be a regular, non-symlink file\n"},
    };
    // Every case shares the output name "o", so any failure that left a file behind would be
    // caught here.
    for (const auto& c : cases) {
        const auto run = runCommand(c.arguments);
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_FALSE(exists(project.file("o"))) << c.name;
    }
    ASSERT_EQ(usage.rfind("error: usage", 0), 0u);
}

TEST(PackageCommands, CreateRefusesAnUnusableOutputBeforeMakingAnything) {
    const struct {
        const char* name;
        std::string output;  // below the project directory
        std::string err;     // after "error: "; <path> stands for the output's full path
    } cases[] = {
        {"existing file", "mine.mangasource", "outputAlreadyExists"},
        {"existing directory", "kept", "outputNotRegularFile"},
        // A path ending in "/" can only name a directory: refused before its
        // parents, or the directory itself, are made.
        {"trailing slash", "out/new.mangasource/", "<path>: Is a directory"},
        {"trailing slash below a file", "mine.mangasource/p.mangasource/", "<path>: Is a directory"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh Project, so a stray path from one case cannot mask another.
        Project project;
        project.directory.write("mine.mangasource", "mine");
        project.directory.write("kept/.keep", "");
        const std::string output = project.file(c.output);
        std::string err = c.err;
        // "<path>" is six characters, replaced by the full output path the error message quotes.
        if (err.starts_with("<path>")) err.replace(0, 6, output);
        const auto run = runKarvel(project.create(output));
        EXPECT_EQ(run.err, "error: " + err + "\n") << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(readFile(project.file("mine.mangasource")), "mine") << c.name;
        // The whole tree is listed to show that no parent directory such as "out" was made, and no
        // partial package either.
        EXPECT_EQ(testing::pathsBelow(project.directory.path()),
                  (std::vector<std::string>{"d.json", "k.key", "kept", "kept/.keep", "m.json", "mine.mangasource"}))
            << c.name;
    }

    // The other writers refuse the same kind of path the same way, making nothing.
    Project project;
    // key-generate reports a generic "could not create output" rather than the path-specific
    // message.
    const auto key = runKarvel({"key-generate", project.file("out/new.key/")});
    EXPECT_EQ(key.err, "error: could not create output\n");
    EXPECT_FALSE(exists(project.file("out")));
}

TEST(PackageCommands, IconIsCopiedIntoANewFileOnly) {
    Project project;
    const std::string icon(321, 'i');
    const auto iconPath = project.directory.write("i.png", icon);
    const auto withIcon = project.file("with.mangasource");
    const auto withoutIcon = project.file("without.mangasource");
    ASSERT_EQ(runCommand(project.create(withIcon, {"--icon", iconPath})).status, 0);
    ASSERT_EQ(runCommand(project.create(withoutIcon)).status, 0);

    // Run inside the project directory, so the relative "icons/i.png" lands below it, and the
    // icons directory is created.
    const auto wrote = runKarvel({"package-icon", withIcon, "icons/i.png"}, project.directory.path());
    EXPECT_EQ(wrote.out, "wrote icon for dev.example.src: icons/i.png (321 bytes)\n"
                         "publish it beside the package and pass its address to\n"
                         "repository-create/--icon-url so catalogues can draw it without\n"
                         "downloading the whole package.\n");
    EXPECT_EQ(wrote.status, 0);
    EXPECT_EQ(readFile(project.file("icons/i.png")), icon);

    const auto none = runCommand({"package-icon", withoutIcon, project.file("n.png")});
    EXPECT_EQ(none.err,
              "error: package dev.example.src carries no icon.png, so catalogues can only show its initial\n");
    EXPECT_FALSE(exists(project.file("n.png")));

    // An existing icon file is never overwritten.
    const auto again = runCommand({"package-icon", withIcon, project.file("icons/i.png")});
    EXPECT_EQ(again.err, "error: output already exists\n");

    // A dangling link is an existing entry: nothing lands at its target.
    const std::string link = project.file("link.png");
    ASSERT_EQ(::symlink(project.file("target.png").c_str(), link.c_str()), 0);
    const auto throughLink = runCommand({"package-icon", withIcon, link});
    EXPECT_EQ(throughLink.err, "error: output already exists\n");
    EXPECT_EQ(throughLink.status, 1);
    // Through a dangling link the write is refused as well, and the link's target is still not
    // created.
    EXPECT_FALSE(exists(project.file("target.png")));
}

TEST(PackageCommands, ValidationOnlyNetworkRefusesEveryRequest) {
    cli::ValidationOnlyNetwork network;
    const auto request =
        RequestDescriptor::withDefaults(*URL::parse("https://example.com/"), RequestKind::data);
    // The inner catch checks which error was thrown and then rethrows it, so EXPECT_THROW still
    // sees a SourceError.
    EXPECT_THROW(
        {
            try {
                network.execute(request, SourceManifest());
            } catch (const SourceError& error) {
                EXPECT_EQ(error, SourceError::networkUnavailable());
                throw;
            }
        },
        SourceError);
}

}  // namespace
}  // namespace karvel
