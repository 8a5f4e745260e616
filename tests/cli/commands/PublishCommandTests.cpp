/*
 * Runs the publish command on a throwaway project and checks its stdout, stderr, exit status and
 * the files it leaves behind. Project copies the fixtures into proj/ and offers small edit
 * helpers, so each test changes only the one input it is about. snapshot records every path under
 * a directory, and comparing snapshots from before and after a refused run shows that nothing was
 * written. The pinned link, size and hash values fix the exact output bytes for the demo project,
 * and repository-verify then checks the signed index against the public key p1. Tests that publish
 * twice share one CommandHarness, so the clock they see can be moved between runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CLITestSupport.h"
#include "cli/CommandHarness.h"
#include "cli/Publication.h"
#include "cli/PublicationCommandError.h"
#include "packaging/PackagingTestSupport.h"
#include "platform/Crypto.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::readFile;
using testing::TemporaryDirectory;

// The whole repository link that publish must print for the demo project, compared byte for byte,
// so any change to the enrollment descriptor's fields or encoding changes this text.
const std::string repositoryLink =
    "orvane://repository/enroll?payload="
    "ewogICJhbGxvd2VkRG9tYWlucyIgOiBbCiAgICAicmVwby5leGFtcGxlLm9yZyIKICBdLAogICJpbmRleFVSTCIgOiAiaHR0cHM6Ly9yZXBvLmV4YW"
    "1wbGUub3JnL2luZGV4Lmpzb24iLAogICJrZXlGaW5nZXJwcmludCIgOiAiMjFmZTMxZGZhMTU0YTI2MTYyNmJmODU0MDQ2ZmQyMjcxYjdiZWQ0YjZh"
    "YmU0NWFhNTg4NzdlZjQ3Zjk3MjFiOSIsCiAgImtleUlEIiA6ICJkZW1vLXJlcG9zaXRvcnkta2V5IiwKICAib3BlcmF0b3JOYW1lIiA6ICJEZW1vIE"
    "9wZXJhdG9yIiwKICAicHVibGljS2V5IiA6ICIxMXFZQVlLeENyZlZTLzdUeVdRSE9nN2hjdlBhcGlNbHJ3SWFhUGNIVVJvPSIsCiAgInJlcG9zaXRv"
    "cnlJRCIgOiAiZGVtby5yZXBvIiwKICAic2NoZW1hVmVyc2lvbiIgOiAxCn0";
// The expected source link. Its url is the public base URL followed by
// packages/<id>-<version>.mangasource, and the publisher payload comes after it.
const std::string sourceLink =
    "orvane://source/install?url=https://repo.example.org/packages/en.example-1.0.0.mangasource&publisher="
    "ewogICJkZXZlbG9wZXJOYW1lIiA6ICJEZW1vIERldiIsCiAgImtleUlEIiA6ICJkZW1vLXB1Ymxpc2hlci1rZXkiLAogICJwdWJsaWNLZXkiIDogIlB"
    "VQVh3K2hEaVZxU3R3cW5UUnQrdkp5WUxNOHV4SmFNd00xVjhTcjBaZ3c9IiwKICAic2NoZW1hVmVyc2lvbiIgOiAxCn0";
// The key handed to repository-verify below; the "valid signed repository" expectations hold only
// if it matches the key made from the repository seed that Project writes.
const std::string p1 = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
// Starts with the 8-byte PNG signature and then plain text, which is enough for the icon to be
// accepted here; the JPEG case below starts with other bytes and is refused.
const std::string pngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of an image";

/// Every file under `root` with its bytes (links by their target), so a run can
/// be shown to have changed nothing.
std::map<std::string, std::string> snapshot(const std::string& root) {
    // Keys are paths relative to root, and std::map keeps them sorted, so two snapshots compare
    // equal exactly when the trees match.
    std::map<std::string, std::string> files;
    // A missing root gives an empty map, so a refused run that never creates the output directory
    // compares equal to the snapshot taken before it.
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto relative = std::filesystem::relative(entry.path(), root).string();
        // A link is stored as "-> target" and is never read through, so re-pointing it counts as a
        // change. A directory is stored with a trailing "/" and empty bytes, so even a new empty
        // directory shows up, such as "packages/" below.
        if (entry.is_symlink()) files[relative] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory()) files[relative + "/"] = "";
        else files[relative] = readFile(entry.path().string());
    }
    return files;
}

/// proj/: the demo manifest (en.example 1.0.0, "Demo Source", Demo Dev,
/// demo-publisher-key), a declarative definition, the RFC 8032 test-2 seed as
/// source key and the test-1 seed as repository key (both 0600), and a
/// configuration publishing into "public" at https://repo.example.org/.
class Project {
public:
    // Members are initialised in declaration order, so directory must stay above the three paths
    // that are built from it.
    TemporaryDirectory directory;
    std::string root = directory.file("proj");
    std::string configuration = directory.file("proj/orvane-publish.json");
    std::string output = directory.file("proj/public");

    // Both keys are written with mode 0600, the only mode the refusal cases below accept; 0644,
    // 0400 and 0700 are all rejected.
    Project() {
        write("manifest.json", readFile(testing::fixturePath("publication/manifest.json")));
        write("source.json", readFile(testing::fixturePath("declarative/d.json")));
        write("orvane-publish.json", readFile(testing::fixturePath("publication/orvane-publish.json")));
        writeKey("private/source.key", testing::rfcSeed2());
        writeKey("private/repository.key", testing::rfcSeed());
    }

    // Returns the full path of the written file, which writeKey and the tests pass to chmod.
    std::string write(const std::string& name, std::string_view bytes) const {
        return directory.write("proj/" + name, bytes);
    }
    // The file holds the base64 of the seed plus a newline. chmod runs after the write so the
    // final mode is exactly `mode` whatever the umask is; chmod's result is not checked.
    void writeKey(const std::string& name, const Bytes& seed, mode_t mode = 0600) const {
        ::chmod(write(name, base64Encode(seed) + "\n").c_str(), mode);
    }
    /// Replaces `from` by `to` in a project file; the text must be there.
    void edit(const std::string& name, const std::string& from, const std::string& to) const {
        // Only the first match is replaced; for example, "version": "1.0.0" becomes "1.1.0" in the
        // test below.
        std::string text = readFile(directory.file("proj/" + name));
        const auto at = text.find(from);
        if (at == std::string::npos) throw std::logic_error("no " + from + " in " + name);
        write(name, text.replace(at, from.size(), to));
    }
    /// Adds members, each followed by ",", to the "source" object of the configuration.
    void addSourceKeys(const std::string& members) const {
        // The new members go just before the privateKey member, so each must end with "," to keep
        // the JSON valid. This needs that exact privateKey text to be in the fixture, or edit
        // throws.
        edit("orvane-publish.json", R"("privateKey": "private/source.key")",
             members + R"( "privateKey": "private/source.key")");
    }
};

// Only the first line of stdout is checked, because the link lines that follow depend on the case.
void expectPublished(const testing::CommandRun& run, const std::string& output, const std::string& version = "1.0.0") {
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("published Demo Source " + version + " into " + output + "\n")) << run.out;
}

TEST(PublishCommand, TurnsTheDemoProjectIntoASignedRepository) {
    Project project;
    // Runs the real program with the temporary directory as working directory, so the relative
    // configuration path resolves there, while the printed output path is absolute.
    const auto result = testing::runKarvel({"publish", "proj/orvane-publish.json"}, project.directory.path());
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "published Demo Source 1.0.0 into " + project.output + "\nrepository link: " +
                              repositoryLink + "\nsource link: " + sourceLink +
                              "\nupload only the output directory; never upload the private keys\n");
    // The enrollment tests expect the same hash for the link that repository-enrollment-create
    // prints for the demo arguments, so both commands must produce one link.
    EXPECT_EQ(sha256Hex(repositoryLink), "952f17a3cc80dd3d5fc268702918ba0192cda0fd53e6004bbc2b0d746c79ed12");

    const auto files = snapshot(project.output);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    // The order follows the sorted snapshot keys, and "packages/" is the directory entry.
    EXPECT_EQ(names, (std::vector<std::string>{"index.html", "index.json", "packages/",
                                               "packages/en.example-1.0.0.mangasource", "repository.mangarepo"}));
    // This size and hash match the file that repository-enrollment-create writes in the enrollment
    // tests.
    EXPECT_EQ(files.at("repository.mangarepo").size(), 386u);
    EXPECT_EQ(sha256Hex(files.at("repository.mangarepo")),
              "dd2e46ac419c95d75d9a074d8cf6aa671e16c745586b2c87a6ff6a4f271803e4");
    EXPECT_EQ(files.at("index.html").size(), 1'440u);
    EXPECT_EQ(sha256Hex(files.at("index.html")), "62ebc7f892fdacec8bc4924f61b66e8c5d1337c62746807882b9a833bdface28");
    // The & in the source link is escaped as &amp; inside the HTML page.
    EXPECT_NE(files.at("index.html").find("mangasource&amp;publisher="), std::string::npos);

    // Runs from the output directory with index.json as a relative path, passing the repository
    // id, key id and p1.
    const auto verified =
        testing::runKarvel({"repository-verify", "index.json", "demo.repo", "demo-repository-key", p1}, project.output);
    EXPECT_EQ(verified.out, "valid signed repository v2: 1 entries\n");
    // Files get the default mode, less the umask.
    struct stat status {};
    ASSERT_EQ(::stat((project.output + "/index.html").c_str(), &status), 0);
    // umask can only be read by setting it, so it is set to 0 and restored at once. For example, a
    // mask of 022 means 0666 & ~022 = 0644 is expected.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(PublishCommand, RefusesToPublishAVersionTwiceAndExtendsTheIndexWithANewOne) {
    Project project;
    testing::CommandHarness harness;
    const std::vector<std::string> publish = {"publish", project.configuration};
    // The same harness is used for every run, so all runs share its clock until it is set
    // explicitly.
    expectPublished(harness.run(publish), project.output);
    const auto first = snapshot(project.output);

    // Same clock, same archive bytes: the index author finds the version listed.
    const auto again = harness.run(publish);
    // The refusal comes from the existing index listing 1.0.0, not from a byte difference, because
    // the same clock gives the same archive.
    EXPECT_EQ(again.err, "error: this source version is already in the repository; increase the manifest version\n");
    EXPECT_EQ(again.status, 1);
    // A refusal must leave every output file as the first run left it.
    EXPECT_EQ(snapshot(project.output), first);

    project.edit("manifest.json", R"("version": "1.0.0")", R"("version": "1.1.0")");
    // Sets a later clock for the new version's run.
    harness.clock.set(Date{1797154300});
    expectPublished(harness.run(publish), project.output, "1.1.0");
    const auto verified =
        testing::runKarvel({"repository-verify", "index.json", "demo.repo", "demo-repository-key", p1}, project.output);
    // Two entries means 1.0.0 stayed in the index and 1.1.0 was added to it.
    EXPECT_EQ(verified.out, "valid signed repository v2: 2 entries\n");

    // Without the index and at a later time, 1.0.0 archives to other bytes.
    project.edit("manifest.json", R"("version": "1.1.0")", R"("version": "1.0.0")");
    // With index.json gone, the version cannot be found listed. The later clock yields a different
    // 1.0.0 archive, so the refusal must come from comparing it with the file already in
    // packages/.
    std::filesystem::remove(project.output + "/index.json");
    harness.clock.set(Date{1797154400});
    const auto before = snapshot(project.output);
    const auto differs = harness.run(publish);
    EXPECT_EQ(differs.err, "error: refusing to replace a different published artifact: " + project.output +
                               "/packages/en.example-1.0.0.mangasource\n");
    EXPECT_EQ(snapshot(project.output), before);
}

TEST(PublishCommand, AddressesFollowThePublicBaseURLPath) {
    Project project;
    // The base has a path and no trailing slash, yet the outputs below read /dist/packages/ and
    // /dist/index.json, so a slash is inserted between the base and the relative address.
    project.edit("orvane-publish.json", R"("https://repo.example.org/")", R"("https://repo.example.org/dist")");
    project.addSourceKeys(R"("icon": "art/icon.png",)");
    // The icon is copied to icons/<source id>.png in the output, as checked below.
    project.write("art/icon.png", pngBytes);
    const auto run = testing::CommandHarness().run({"publish", project.configuration});
    expectPublished(run, project.output);
    EXPECT_NE(run.out.find("source link: orvane://source/install?url=https://repo.example.org/dist/packages/"
                           "en.example-1.0.0.mangasource&publisher="),
              std::string::npos);
    EXPECT_EQ(readFile(project.output + "/icons/en.example.png"), pngBytes);
    const std::string index = readFile(project.output + "/index.json");
    // The enrollment descriptor's index URL follows the base path too.
    EXPECT_NE(readFile(project.output + "/repository.mangarepo").find("https://repo.example.org/dist/index.json"),
              std::string::npos);
    EXPECT_FALSE(index.empty());
}

TEST(PublishCommand, RefusesBadProjectsBeforeWritingAnything) {
    const std::string keyPath = "proj/private/source.key";
    const struct {
        std::string name;
        std::function<void(const Project&)> change;
        std::string error;  // "<abs>" stands for the temporary directory
    } cases[] = {
        {"schema 2", [](const Project& p) { p.edit("orvane-publish.json", R"("schemaVersion": 1)", R"("schemaVersion": 2)"); },
         "unsupported publication configuration schema: 2"},
        {"http address",
         [](const Project& p) { p.edit("orvane-publish.json", "https://repo.example.org/", "http://repo.example.org/"); },
         "publicBaseURL must be your real HTTPS hosting directory, without credentials or a fragment"},
        {"user in address",
         [](const Project& p) { p.edit("orvane-publish.json", "https://repo.", "https://me@repo."); },
         "publicBaseURL must be your real HTTPS hosting directory, without credentials or a fragment"},
        {"fragment", [](const Project& p) { p.edit("orvane-publish.json", ".org/\"", ".org/#x\""); },
         "publicBaseURL must be your real HTTPS hosting directory, without credentials or a fragment"},
        {"placeholder host",
         [](const Project& p) {
             // The domain list is changed along with the host, so that the domain rule holds and
             // only the placeholder host is to blame.
             p.edit("orvane-publish.json", "https://repo.example.org/", "https://REPLACE-ME.invalid/");
             p.edit("orvane-publish.json", R"(["repo.example.org"])", R"(["replace-me.invalid"])");
         },
         "publicBaseURL must be your real HTTPS hosting directory, without credentials or a fragment"},
        {"unsorted domains",
         [](const Project& p) { p.edit("orvane-publish.json", R"(["repo.example.org"])", R"(["repo.example.org", "a.example"])"); },
         "allowedDomains must be sorted, lowercase, unique host names and include the public host"},
        {"repeated domain",
         [](const Project& p) {
             // The list is sorted and lowercase but repeats a name, so uniqueness alone triggers
             // the error.
             p.edit("orvane-publish.json", R"(["repo.example.org"])", R"(["repo.example.org", "repo.example.org"])");
         },
         "allowedDomains must be sorted, lowercase, unique host names and include the public host"},
        {"upper-case domain",
         [](const Project& p) { p.edit("orvane-publish.json", R"(["repo.example.org"])", R"(["Repo.example.org"])"); },
         "allowedDomains must be sorted, lowercase, unique host names and include the public host"},
        {"domains lack the host",
         [](const Project& p) { p.edit("orvane-publish.json", R"(["repo.example.org"])", R"(["a.example"])"); },
         "allowedDomains must be sorted, lowercase, unique host names and include the public host"},
        {"manifest outside",
         [](const Project& p) { p.edit("orvane-publish.json", R"("manifest.json")", R"("../proj2/m.json")"); },
         "publication path must stay inside the project directory: ../proj2/m.json"},
        {"wasm",
         [](const Project& p) { p.edit("manifest.json", R"("implementation": "declarative")", R"("implementation": "wasm")"); },
         "one-command publication currently admits declarative sources, not wasm"},
        {"key 0644", [](const Project& p) { p.writeKey("private/source.key", testing::rfcSeed2(), 0644); },
         "private key must be a regular non-symlink file with mode 0600: <abs>/proj/private/source.key"},
        {"key 0400", [](const Project& p) { p.writeKey("private/source.key", testing::rfcSeed2(), 0400); },
         "private key must be a regular non-symlink file with mode 0600: <abs>/proj/private/source.key"},
        {"key 0700", [](const Project& p) { p.writeKey("private/source.key", testing::rfcSeed2(), 0700); },
         "private key must be a regular non-symlink file with mode 0600: <abs>/proj/private/source.key"},
        {"key link",
         [](const Project& p) {
             // The target file is valid and has mode 0600, but source.key is now a symlink to it
             // and is refused for that reason alone.
             p.writeKey("private/real.key", testing::rfcSeed2());
             std::filesystem::remove(p.root + "/private/source.key");
             std::filesystem::create_symlink("real.key", p.root + "/private/source.key");
         },
         "private key must be a regular non-symlink file with mode 0600: <abs>/proj/private/source.key"},
        {"both keys bad",
         [](const Project& p) {
             // Both keys are bad, but the message names source.key, so the source key is checked
             // before the repository key.
             p.writeKey("private/source.key", testing::rfcSeed2(), 0644);
             p.writeKey("private/repository.key", testing::rfcSeed(), 0644);
         },
         "private key must be a regular non-symlink file with mode 0600: <abs>/proj/private/source.key"},
        {"key not base64",
         [](const Project& p) { ::chmod(p.write("private/source.key", "not base64").c_str(), 0600); },
         "private key is not base64-encoded Ed25519 data: <abs>/proj/private/source.key"},
        {"key of 31 bytes",
         [](const Project& p) { p.writeKey("private/source.key", Bytes(31, 'k')); },
         "private key is not base64-encoded Ed25519 data: <abs>/proj/private/source.key"},
        {"key over 1,024 bytes",
         [](const Project& p) { ::chmod(p.write("private/source.key", std::string(1'025, 'A')).c_str(), 0600); },
         "private key is not base64-encoded Ed25519 data: <abs>/proj/private/source.key"},
        {"output is the project", [](const Project& p) { p.edit("orvane-publish.json", R"("public")", R"(".")"); },
         "outputDirectory must not be the project directory or hold its configuration or private keys: ."},
        {"output holds the keys",
         [](const Project& p) { p.edit("orvane-publish.json", R"("public")", R"("private/..//private")"); },
         "outputDirectory must not be the project directory or hold its configuration or private keys: "
         "private/..//private"},
        {"icon is a key",
         [](const Project& p) { p.addSourceKeys(R"("icon": "private/repository.key",)"); },
         "source icon and filters must not be private key files: private/repository.key"},
        {"filters are a link to a key",
         [](const Project& p) {
             // A hard link shares the key's file, so its own name gives nothing away; it is still
             // refused, so the check does not go by path alone.
             std::filesystem::create_hard_link(p.root + "/private/source.key", p.root + "/filters.json");
             p.addSourceKeys(R"("filters": "filters.json",)");
         },
         "source icon and filters must not be private key files: filters.json"},
        {"JPEG icon",
         [](const Project& p) {
             // Starts with JPEG marker bytes rather than the PNG signature.
             p.write("icon.jpg", "\xFF\xD8\xFF\xE0 a JPEG");
             p.addSourceKeys(R"("icon": "icon.jpg",)");
         },
         "source icon must be a PNG image: icon.jpg"},
        {"icon outside", [](const Project& p) { p.addSourceKeys(R"("icon": "../icon.png",)"); },
         "publication path must stay inside the project directory: ../icon.png"},
        {"operator with a tab",
         [](const Project& p) { p.edit("orvane-publish.json", "Demo Operator", "Demo\\tOperator"); },
         "invalidDescriptor"},
    };
    // Each case gets a fresh Project, so the edits from one case never reach the next.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Project project;
        test.change(project);
        // The snapshot covers the whole project, not only the output, so a partly created output
        // directory or a touched key would also fail the case.
        const auto before = snapshot(project.root);
        const auto run = testing::CommandHarness().run({"publish", project.configuration});
        std::string expected = test.error;
        // Only the first "<abs>" is replaced; each expected message has at most one.
        if (const auto at = expected.find("<abs>"); at != std::string::npos)
            expected.replace(at, 5, project.directory.path());
        EXPECT_EQ(run.err, "error: " + expected + "\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(project.root), before);
    }
}

TEST(PublishCommand, ReadsKeysWithBlanksAroundThemAndRefusesAMissingOne) {
    Project project;
    ::chmod(project.write("private/source.key", "\n  " + base64Encode(testing::rfcSeed2()) + "\n\n\n").c_str(), 0600);
    // Leading spaces, leading newlines and extra trailing newlines around the base64 key are
    // accepted.
    expectPublished(testing::CommandHarness().run({"publish", project.configuration}), project.output);

    FileFacts facts;
    // readSigningKey is called directly on the system file system; a missing file fails with the
    // path followed by the system error text.
    EXPECT_EQ(testing::failureOf([&] { cli::readSigningKey(systemFileSystem(), project.root + "/nothing.key", facts); }),
              project.root + "/nothing.key: No such file or directory");
}

}  // namespace
}  // namespace karvel
