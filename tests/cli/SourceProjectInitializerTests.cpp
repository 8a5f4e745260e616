/*
 * Tests the `init` command's project initializer. It covers the default source name and identifier
 * taken from the provider host, option parsing with its defaults and the order in which bad
 * arguments are refused, and the output directory check. It also covers exclusive file creation
 * with owner-only key files and the starter definition templates. The file tests use a temporary
 * directory on the real file system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "cli/CLITestSupport.h"
#include "cli/SourceProjectInitializer.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

namespace karvel::cli {
namespace {

using testing::failureOf;
using testing::TemporaryDirectory;
using Initializer = SourceProjectInitializer;

// Shared by every argument list that does not fit the command's form: an option with no value, an
// unknown option, or an option name in the wrong case.
const std::string usageText =
    "init expects <provider-https-url> <output-directory> followed by optional name, developer, language, format or "
    "public URL";

// The name skips empty labels and labels that are exactly "www", takes the first remaining label,
// and turns its hyphens into spaces with each word capitalized. "manga-site" becomes "Manga Site",
// while "my_site" keeps its underscore. A host of only "www" falls back to "Source". The
// identifier reverses the remaining labels, replaces any character other than a letter, digit or
// hyphen with a hyphen, and appends "source".
TEST(SourceProjectInitializer, DerivesTheNameAndIdentifierFromTheHost) {
    const struct {
        std::string host, name, identifier;
    } cases[] = {
        {"www.alpha.beta", "Alpha", "beta.alpha.source"},
        {"manga-site.alpha.beta", "Manga Site", "beta.alpha.manga-site.source"},
        {"www", "Source", "source"},
        {"my_site.alpha", "My_site", "alpha.my-site.source"},
        {"alpha.www.beta", "Alpha", "beta.alpha.source"},
        {"..ALPHA..beta.", "Alpha", "beta.alpha.source"},
        // The name reads the host as given, the identifier the lower-cased host.
        {"WWW.x~y.example", "Www", "example.x-y.source"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.host);
        EXPECT_EQ(Initializer::defaultSourceName(test.host), test.name);
        // The identifier is given an already lower-cased host, so upper-case "WWW" is dropped here
        // but kept by the name, which is why that case gives "Www".
        EXPECT_EQ(Initializer::sourceIdentifier(text::lowercase(test.host)), test.identifier);
    }
}

// The provider URL keeps its original text and case. The output path is resolved against "/work",
// so "a/../demo" gives "/work/demo". A repeated --name keeps the last value ("B"). Language and
// format are matched case-insensitively and stored lower-cased.
TEST(SourceProjectInitializer, ReadsItsOptions) {
    const auto options = Initializer::Options::parse(
        {"HTTPS://www.alpha.example/catalog/", "a/../demo", "--format", "JSON", "--language", "PT-BR", "--name", "A",
         "--name", "B", "--developer", "Dev", "--public-url", "https://h.example/dir"},
        "/work");
    EXPECT_EQ(options.providerURL.text(), "HTTPS://www.alpha.example/catalog/");
    EXPECT_EQ(options.outputPath, "/work/demo");
    EXPECT_EQ(options.name, "B");
    EXPECT_EQ(options.developer, "Dev");
    EXPECT_EQ(options.language, "pt-br");
    EXPECT_EQ(options.format, Initializer::Format::json);
    EXPECT_EQ(options.publicURL.text(), "https://h.example/dir");

    // Any UTF-8 text is a name or a developer, unchanged.
    const auto unicode = Initializer::Options::parse(
        {"https://a.example", "x", "--name", "Cafe\xCC\x81 \xF0\x9F\x93\x9A", "--developer", "\xE5\xB1\xB1"}, "/work");
    EXPECT_EQ(unicode.name, "Cafe\xCC\x81 \xF0\x9F\x93\x9A");
    EXPECT_EQ(unicode.developer, "\xE5\xB1\xB1");

    // With no options, the defaults apply. The default public URL uses the placeholder host that
    // publication validation refuses, so it must be replaced before publishing.
    const auto defaults = Initializer::Options::parse({"https://www.alpha.example", "/x/"}, "/work");
    EXPECT_EQ(defaults.name, "Alpha");
    EXPECT_EQ(defaults.outputPath, "/x");
    EXPECT_EQ(defaults.developer, "Your Name");
    EXPECT_EQ(defaults.language, "en");
    EXPECT_EQ(defaults.format, Initializer::Format::html);
    EXPECT_EQ(defaults.publicURL.text(), "https://replace-me.invalid/");
}

// The provider URL is checked first. A bad format or public URL is refused as soon as it is read,
// ahead of a later unknown option or bad format. The language is checked only after every option
// is read: "en_US" followed by "--color" reports usage, and followed by a bad developer reports
// the developer.
TEST(SourceProjectInitializer, RefusesBadArgumentsInOrder) {
    const std::string badProvider = "provider URL must use HTTPS and contain no credentials, query or fragment";
    const struct {
        std::vector<std::string> arguments;
        std::string failure;
    } cases[] = {
        {{"https://a.example"}, badProvider},
        {{"http://a.example", "x"}, badProvider},
        {{"https://u@a.example", "x"}, badProvider},
        {{"https://a.example/?q=1", "x"}, badProvider},
        {{"https://a.example/#f", "x"}, badProvider},
        {{"not a url", "x"}, badProvider},
        {{"https://a.example", "x", "--format", "xml"}, "format must be html or json, not xml"},
        {{"https://a.example", "x", "--format", "XML", "--color", "red"}, "format must be html or json, not XML"},
        {{"https://a.example", "x", "--language", "en_US"}, "language must look like en or pt-br"},
        {{"https://a.example", "x", "--language", "e"}, "language must look like en or pt-br"},
        {{"https://a.example", "x", "--language"}, usageText},
        {{"https://a.example", "x", "--color", "red"}, usageText},
        {{"https://a.example", "x", "--Name", "A"}, usageText},
        {{"https://a.example", "x", "--language", "en_US", "--color", "red"}, usageText},
        {{"https://a.example", "x", "--public-url", "https://h.example/dir?x=1"}, "public URL must be an HTTPS directory URL"},
        {{"https://a.example", "x", "--public-url", "http://h.example/"}, "public URL must be an HTTPS directory URL"},
        {{"https://a.example", "x", "--public-url", "https://h.example/#x", "--format", "xml"},
         "public URL must be an HTTPS directory URL"},
        // Name and developer are written into the project as given, so they must be
        // UTF-8; each is refused at once, ahead of later options and the language.
        {{"https://a.example", "x", "--name", "Bad\xFFName"}, "name must be valid UTF-8 text"},
        {{"https://a.example", "x", "--name", "\xC0\xAF"}, "name must be valid UTF-8 text"},
        {{"https://a.example", "x", "--developer", "\xED\xA0\x80"}, "developer must be valid UTF-8 text"},
        {{"https://a.example", "x", "--developer", "Dev\xF4\x90\x80\x80"}, "developer must be valid UTF-8 text"},
        {{"https://a.example", "x", "--name", "\xFF", "--format", "xml"}, "name must be valid UTF-8 text"},
        {{"https://a.example", "x", "--language", "en_US", "--developer", "\xFF"}, "developer must be valid UTF-8 text"},
        {{"https://a.example", "x", "--format", "xml", "--name", "\xFF"}, "format must be html or json, not xml"},
    };
    for (const auto& test : cases) {
        // The first elements repeat across cases, so the last argument identifies which case
        // failed.
        SCOPED_TRACE(test.arguments.back());
        EXPECT_EQ(failureOf([&] { Initializer::Options::parse(test.arguments, "/work"); }), test.failure);
    }
}

// Only an absent path or an empty directory passes. A directory holding just a hidden file, a
// plain file, and a symlink are all refused, even though the symlink points at the empty
// directory.
TEST(SourceProjectInitializer, AcceptsOnlyAnAbsentOrEmptyOutputDirectory) {
    TemporaryDirectory directory;
    FileSystem& fileSystem = systemFileSystem();
    const std::string notEmpty = "output directory must not exist or must be empty";
    std::filesystem::create_directories(directory.file("empty"));
    directory.write("hidden/.keep", "");
    directory.write("file", "");
    std::filesystem::create_symlink("empty", directory.file("link"));
    EXPECT_EQ(failureOf([&] { Initializer::ensureUsableOutputDirectory(fileSystem, directory.file("absent")); }),
              "<no error>");
    EXPECT_EQ(failureOf([&] { Initializer::ensureUsableOutputDirectory(fileSystem, directory.file("empty")); }),
              "<no error>");
    for (const char* name : {"hidden", "file", "link"})
        EXPECT_EQ(failureOf([&] { Initializer::ensureUsableOutputDirectory(fileSystem, directory.file(name)); }),
                  notEmpty)
            << name;
}

// Key files go under private/ in the project. Their content is the Base64 of the key plus a
// newline, and their mode is 0600. Creation is exclusive: an existing file or a planted symlink is
// refused rather than opened.
TEST(SourceProjectInitializer, CreatesFilesExclusivelyAndKeysOwnerOnly) {
    TemporaryDirectory directory;
    FileSystem& fileSystem = systemFileSystem();
    const std::string project = directory.path();
    std::filesystem::create_directories(directory.file("private"));
    std::filesystem::create_symlink(directory.file("elsewhere.key"), directory.file("private/planted.key"));

    // With the process mask cleared, the mode checked below is exactly the one the writer
    // requests, not one narrowed by the mask. The old mask is restored right after.
    const mode_t mask = ::umask(0);
    Initializer::writePrivateKeyFile(fileSystem, std::string(32, 'k'), "source.key", project);
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(directory.file("private/source.key").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(testing::readFile(directory.file("private/source.key")), base64Encode(std::string(32, 'k')) + "\n");

    // The symlink's target does not exist. Exclusive creation refuses the link instead of
    // following it, so no file appears at the target.
    EXPECT_EQ(failureOf([&] { Initializer::writePrivateKeyFile(fileSystem, "k", "planted.key", project); }),
              "could not create " + directory.file("private/planted.key"));
    EXPECT_FALSE(std::filesystem::exists(directory.file("elsewhere.key")));
    EXPECT_EQ(failureOf([&] { Initializer::writePrivateKeyFile(fileSystem, "k", "source.key", project); }),
              "could not create " + directory.file("private/source.key"));

    // A second write to the same project file fails with the not-empty message and leaves the
    // first content in place.
    Initializer::writeProjectFile(fileSystem, "text", "README.md", project);
    EXPECT_EQ(failureOf([&] { Initializer::writeProjectFile(fileSystem, "other", "README.md", project); }),
              "output directory must not exist or must be empty");
    EXPECT_EQ(testing::readFile(directory.file("README.md")), "text");
}

// The base address replaces every "<base>" marker, with paths joined by a single slash, and the
// language becomes a constant. The JSON template has no final newline.
TEST(SourceProjectInitializer, WritesTheStarterTemplatesWithTheBaseAndLanguage) {
    const std::string json = Initializer::sourceDefinitionTemplate("https://a.example/x", "pt-br", Initializer::Format::json);
    EXPECT_NE(json.find(R"("url": "https://a.example/x/api/manga")"), std::string::npos);
    EXPECT_NE(json.find(R"("language": { "constant": "pt-br" })"), std::string::npos);
    EXPECT_EQ(json.find("<base>"), std::string::npos);
    EXPECT_FALSE(json.ends_with("\n"));
    const std::string html = Initializer::sourceDefinitionTemplate("https://a.example", "en", Initializer::Format::html);
    EXPECT_NE(html.find(R"("url": "https://a.example/chapter/{chapterID}")"), std::string::npos);
}

}  // namespace
}  // namespace karvel::cli
