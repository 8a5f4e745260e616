/*
 * Runs the init command in temporary directories and checks what it leaves behind: the exact set
 * of project files, their sizes and SHA-256 digests, the README's key passages, and private keys
 * of 32 random bytes in base64 with owner-only modes. The generated project is then fed back
 * through the definition, manifest, publish and repository-verify commands, proving it validates
 * and publishes once its placeholder hosting address is replaced. Other tests cover the defaults
 * and parent creation, the modes under several umasks, and every refused argument, after which the
 * directory must hold exactly what it held before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "cli/CLIError.h"
#include "cli/CommandHarness.h"
#include "platform/Crypto.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::modeOf;
using testing::pathsBelow;
using testing::readFile;
using testing::runKarvel;
using testing::TemporaryDirectory;

TEST(InitCommand, WritesAProjectThatValidatesAndPublishesOnceItsAddressIsSet) {
    TemporaryDirectory directory;
    // A zero umask for the child means the key modes checked below come from the program itself,
    // not from a narrowing default mask; the old mask is restored right after the run.
    const mode_t mask = ::umask(0);
    const auto created = runKarvel(
        {"init", "https://www.alpha.example/catalog/", "demo", "--format", "json", "--language", "PT-BR", "--name", "Alpha"},
        directory.path());
    ::umask(mask);
    EXPECT_EQ(created.err, "");
    ASSERT_EQ(created.status, 0);
    const std::string project = directory.file("demo");
    // The language is printed lowercased, so PT-BR comes out as pt-br.
    EXPECT_EQ(created.out, "created Orvane source project: " + project +
                               "\nsource: Alpha (json, pt-br)\nnext: open README.md and adapt source.json to the "
                               "provider\nprivate keys were created in private/ and excluded by .gitignore\n");
    // Exactly these eight paths, the private directory included; an extra or missing file fails
    // the test.
    EXPECT_EQ(pathsBelow(project), (std::vector<std::string>{".gitignore", "README.md", "manifest.json",
                                                          "orvane-publish.json", "private", "private/repository.key",
                                                          "private/source.key", "source.json"}));

    // Size plus digest pin the three generated documents byte for byte, so any change to their
    // templates, key order or formatting must update these values.
    const struct {
        std::string name;
        std::size_t size;
        std::string sha;
    } files[] = {
        {"manifest.json", 788, "61879937e468990437a2087fe5c2cdcd4964815e6f7324a19f5fbdbb5cb4f5b5"},
        {"orvane-publish.json", 497, "cb628233ef6ea8b508d9e04b9157630abd1f90b93a2235245400851f26092f90"},
        {"source.json", 1'148, "310942351d0a63b3e1269531c92c263ca5569a9eea2816bcab13c56b5c59d97c"},
    };
    for (const auto& file : files) {
        const std::string bytes = readFile(project + "/" + file.name);
        EXPECT_EQ(bytes.size(), file.size) << file.name;
        EXPECT_EQ(sha256Hex(bytes), file.sha) << file.name;
    }
    EXPECT_EQ(readFile(project + "/.gitignore"), "private/\n.DS_Store\n");
    const std::string readme = readFile(project + "/README.md");
    EXPECT_TRUE(readme.starts_with("# Alpha for Orvane\n\n")) << readme;
    EXPECT_NE(readme.find("`https://www.alpha.example/catalog/` as a JSON source"), std::string::npos);
    EXPECT_NE(readme.find("https://replace-me.invalid/"), std::string::npos);
    EXPECT_NE(readme.find("\n## Validate\n\n```sh\nkarvel definition source.json\n"), std::string::npos);
    EXPECT_NE(readme.find("\n## Publish\n\n```sh\nkarvel publish orvane-publish.json\n```\n"), std::string::npos);
    // The README has no final newline, and this holds it that way.
    EXPECT_FALSE(readme.ends_with("\n"));

    std::string keys[2];
    const char* keyNames[2] = {"private/source.key", "private/repository.key"};
    for (int i = 0; i < 2; ++i) {
        const std::string path = project + "/" + keyNames[i];
        keys[i] = readFile(path);
        // 45 bytes: 32 raw bytes take 44 base64 characters (32 = 10 × 3 + 2, so eleven groups of
        // four with one padding sign), plus one newline.
        EXPECT_EQ(keys[i].size(), 45u) << path;
        EXPECT_TRUE(keys[i].ends_with("\n"));
        const auto raw = base64Decode(keys[i].substr(0, 44));
        ASSERT_TRUE(raw.has_value());
        EXPECT_EQ(raw->size(), 32u);
        // Checked per key, so both key files must be owner-only, not just the first one written.
        EXPECT_EQ(modeOf(path), 0600u) << path;
    }
    // The two keys must be drawn separately; equal files would mean one key served both roles.
    EXPECT_NE(keys[0], keys[1]);

    EXPECT_EQ(runKarvel({"definition", "demo/source.json"}, directory.path()).out,
              "valid declarative definition: schema 1\n");
    EXPECT_EQ(runKarvel({"manifest", "demo/manifest.json"}, directory.path()).out,
              "valid manifest: example.alpha.source 0.1.0\n");
    // Publishing must fail while the configuration still holds the placeholder address that init
    // writes.
    EXPECT_EQ(runKarvel({"publish", "demo/orvane-publish.json"}, directory.path()).err,
              "error: publicBaseURL must be your real HTTPS hosting directory, without credentials or a fragment\n");

    std::string configuration = readFile(project + "/orvane-publish.json");
    // Each placeholder is replaced at its first occurrence only: the full address and the quoted
    // host; both must be present, or find returns npos and replace throws.
    for (auto [from, to] : {std::pair<std::string, std::string>{"https://replace-me.invalid/", "https://alpha.example/repo/"},
                            {"\"replace-me.invalid\"", "\"alpha.example\""}})
        configuration.replace(configuration.find(from), from.size(), to);
    testing::writeFile(project + "/orvane-publish.json", configuration);
    const auto published = runKarvel({"publish", "demo/orvane-publish.json"}, directory.path());
    EXPECT_EQ(published.err, "");
    EXPECT_EQ(published.status, 0);
    // The public key handed to repository-verify is derived from the repository key file init
    // wrote, so success ties the published index to that key.
    const auto repositoryKey = Ed25519PrivateKey::fromRaw(*base64Decode(keys[1].substr(0, 44)));
    const auto verified = runKarvel({"repository-verify", "demo/public/index.json", "example.alpha.source.repository",
                                     "example-alpha-source-repository-key", base64Encode(repositoryKey->publicKey())},
                                    directory.path());
    EXPECT_EQ(verified.out, "valid signed repository v2: 1 entries\n");
}

TEST(InitCommand, UsesItsDefaultsAndCreatesMissingParents) {
    TemporaryDirectory directory;
    testing::CommandHarness harness;
    const std::string project = directory.file("a/b/proj2");
    // Without options the source defaults to html and en, and the developer to a placeholder name;
    // the missing parents a and b must be created on the way.
    const auto run = harness.run({"init", "https://www.alpha.example/catalog/", project});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\nsource: Alpha (html, en)\n"), std::string::npos);
    const std::string definition = readFile(project + "/source.json");
    // Differs from the JSON-format definition in the first test, so the digest pins the HTML
    // template separately.
    EXPECT_EQ(definition.size(), 1'182u);
    EXPECT_EQ(sha256Hex(definition), "c84217dcaa823eb00a119b0524b3bfdcb46984df2b963b246662b85c5728e72e");
    EXPECT_NE(readFile(project + "/manifest.json").find(R"("developer" : "Your Name")"), std::string::npos);
    EXPECT_NE(readFile(project + "/README.md").find("`https://www.alpha.example/catalog/` as an HTML source.\n"),
              std::string::npos);
}

TEST(InitCommand, KeepsPrivateOwnerOnlyWhateverTheUmask) {
    // 0000 would leave new files writable by anyone, 0077 already owner-only; the private paths
    // must come out the same under all three.
    for (const mode_t mask : {mode_t{0000}, mode_t{0022}, mode_t{0077}}) {
        SCOPED_TRACE(mask);
        TemporaryDirectory directory;
        // The child inherits the mask.
        const mode_t saved = ::umask(mask);
        const auto run = runKarvel({"init", "https://a.example/", "p"}, directory.path());
        ::umask(saved);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.status, 0);
        // The private directory is 0700 and its keys 0600 whatever the mask, so the program sets
        // these modes itself.
        EXPECT_EQ(modeOf(directory.file("p/private")), 0700u);
        for (const char* key : {"p/private/source.key", "p/private/repository.key"})
            EXPECT_EQ(modeOf(directory.file(key)), 0600u) << key;
        // The rest of the project follows the mask as before.
        EXPECT_EQ(modeOf(directory.file("p")), 0777u & ~mask);
        // A regular file starts from 0666 before the mask and a directory from 0777; with 0022 the
        // manifest is 0644 and p is 0755.
        EXPECT_EQ(modeOf(directory.file("p/manifest.json")), 0666u & ~mask);
    }
}

TEST(InitCommand, RefusesBadArgumentsAndUsedDirectoriesWithoutCreatingAnything) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"http://a.example", "x"}, "provider URL must use HTTPS and contain no credentials, query or fragment"},
        {{"https://u@a.example", "x"}, "provider URL must use HTTPS and contain no credentials, query or fragment"},
        {{"https://a.example/?q=1", "x"}, "provider URL must use HTTPS and contain no credentials, query or fragment"},
        {{"https://a.example/#f", "x"}, "provider URL must use HTTPS and contain no credentials, query or fragment"},
        {{"https://a.example", "x", "--format", "xml"}, "format must be html or json, not xml"},
        {{"https://a.example", "x", "--language", "en_US"}, "language must look like en or pt-br"},
        {{"https://a.example", "x", "--language"},
         "init expects <provider-https-url> <output-directory> followed by optional name, developer, language, format "
         "or public URL"},
        {{"https://a.example", "x", "--color", "red"},
         "init expects <provider-https-url> <output-directory> followed by optional name, developer, language, format "
         "or public URL"},
        {{"https://a.example", "x", "--public-url", "https://h.example/dir?x=1"},
         "public URL must be an HTTPS directory URL"},
        {{"https://a.example", "kept"}, "output directory must not exist or must be empty"},
        {{"https://a.example", "file"}, "output directory must not exist or must be empty"},
        // Text that is not UTF-8 would be written into the project's files, which
        // could then not be read back; refused before anything is made, even when
        // the directory exists and is empty.
        {{"https://a.example", "x", "--name", "Bad\xFFName"}, "name must be valid UTF-8 text"},
        {{"https://a.example", "empty", "--name", "Bad\xFFName"}, "name must be valid UTF-8 text"},
        {{"https://a.example", "x", "--developer", "\xC3("}, "developer must be valid UTF-8 text"},
        {{"https://a.example", "empty", "--name", "Caf\xC3\xA9", "--developer", "\xED\xA0\x80"},
         "developer must be valid UTF-8 text"},
        // The other option texts are refused by their own checks; an error line
        // shows a byte that is not UTF-8 as U+FFFD.
        {{"https://a.example", "x", "--format", "j\xFFson"}, "format must be html or json, not j\uFFFDson"},
        {{"https://a.example", "x", "--language", "e\xFFn"}, "language must look like en or pt-br"},
        {{"https://a.example", "x", "--public-url", "https://h.example/\xFF/"},
         "public URL must be an HTTPS directory URL"},
        {{"https://a.\xFF.example/", "x"}, "provider URL must use HTTPS and contain no credentials, query or fragment"},
    };
    // Each case gets its own directory holding kept (not empty), file (not a directory) and empty,
    // so the used-directory errors and the empty-directory cases can be reached.
    for (const auto& test : cases) {
        // The last argument names the case in failure output.
        SCOPED_TRACE(test.arguments.back());
        TemporaryDirectory directory;
        directory.write("kept/.keep", "");
        directory.write("file", "");
        std::filesystem::create_directory(directory.file("empty"));
        std::vector<std::string> arguments = {"init"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const auto run = runKarvel(arguments, directory.path());
        EXPECT_EQ(run.err, "error: " + test.error + "\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // Nothing may be created or removed on refusal, not even inside empty, which the UTF-8
        // cases aim at.
        EXPECT_EQ(pathsBelow(directory.path()), (std::vector<std::string>{"empty", "file", "kept", "kept/.keep"}));
    }
    // With only the URL the output directory is missing, giving the generic usage error rather
    // than the init-specific argument message.
    const auto alone = testing::runCommand({"init", "https://a.example"});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, "error: " + cli::CLIError::usage().description() + "\n");
}

}  // namespace
}  // namespace karvel
