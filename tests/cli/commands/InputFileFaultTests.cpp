#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/CommandHarness.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::fixturePath;
using testing::readFile;
using testing::TemporaryDirectory;

const std::string notRegular = "error: input must be a regular, non-symlink file\n";
const std::string tooLarge = "error: input exceeds the supported size limit\n";
const std::string notJSON = "error: JSON decoding failed: the data is not valid JSON\n";

const char* const tinyKotlinSource =
    "package x\n\nclass Tiny : ParsedHttpSource() {\n    override val name = \"Tiny\"\n}\n";

/// One file a command reads: where it goes in the argument list, the read's
/// byte limit, and a valid content (JSON documents are padded with blanks, a
/// Kotlin source with blank lines, to reach the limit).
struct InputFile {
    std::string name;
    std::vector<std::string> arguments;  // "{}" marks the file under test
    std::int64_t limit;
    std::string validContent;
    bool json;
    bool succeedsAtLimit = true;
};

void PrintTo(const InputFile& input, std::ostream* out) { *out << input.name; }

std::vector<std::string> withFile(const InputFile& input, const std::string& path) {
    std::vector<std::string> arguments = input.arguments;
    for (auto& argument : arguments) {
        if (argument == "{}") argument = path;
    }
    return arguments;
}

/// A file of exactly `size` bytes: `content` padded with blanks. Sizes past the
/// content are left as a hole, so a 32 MiB file costs no writing.
std::string writeSized(const TemporaryDirectory& directory, const std::string& name, const std::string& content,
                       std::int64_t size) {
    const std::string path = directory.write(name, content);
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    if (size > static_cast<std::int64_t>(content.size())) {
        // Blanks instead of NUL bytes, so the padded document stays valid.
        const int fd = ::open(path.c_str(), O_WRONLY);
        const std::string blanks(1 << 16, ' ');
        for (auto at = static_cast<std::int64_t>(content.size()); at < size;) {
            const auto n = std::min<std::int64_t>(size - at, blanks.size());
            EXPECT_EQ(::pwrite(fd, blanks.data(), static_cast<std::size_t>(n), at), n);
            at += n;
        }
        ::close(fd);
    }
    return path;
}

class InputFileFaults : public ::testing::TestWithParam<InputFile> {};

TEST_P(InputFileFaults, RefusedBeforeAnythingIsPrinted) {
    const InputFile& input = GetParam();
    TemporaryDirectory directory;
    const std::string valid = directory.write("valid", input.validContent);
    const std::string link = directory.file("link");
    ASSERT_EQ(::symlink(valid.c_str(), link.c_str()), 0);
    const std::string fifo = directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The padded file over the limit is refused by its size, never read whole.
    const std::string overLimit = directory.write("over-limit", "");
    ASSERT_EQ(::truncate(overLimit.c_str(), input.limit + 1), 0);

    struct Case {
        std::string fault;
        std::string path;
        std::string err;
    };
    std::vector<Case> cases = {
        {"over the limit", overLimit, tooLarge},
        // Neither blocks on a FIFO nor reads a device without end.
        {"/dev/zero", "/dev/zero", notRegular},
        {"a FIFO", fifo, notRegular},
        {"a link", link, notRegular},
        {"a directory", directory.path(), notRegular},
        {"a missing path", directory.file("missing"), notRegular},
    };
    if (input.json) {
        cases.push_back({"broken JSON", directory.write("broken", "{\"a\": 1,"), notJSON});
        // The whole file is the document: a valid one followed by a NUL is not one.
        cases.push_back({"a NUL and more after the document",
                         directory.write("after-nul", input.validContent + std::string("\0garbage{", 9)), notJSON});
        cases.push_back({"a NUL after the document",
                         directory.write("trailing-nul", input.validContent + std::string(1, '\0')), notJSON});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto result = testing::runCommand(withFile(input, c.path));
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, 1);
    }
}

TEST_P(InputFileFaults, AFileOfExactlyTheLimitIsRead) {
    const InputFile& input = GetParam();
    TemporaryDirectory directory;
    const auto atLimit = writeSized(directory, "at-limit", input.validContent, input.limit);
    const auto result = testing::runCommand(withFile(input, atLimit));
    EXPECT_NE(result.err, tooLarge);
    EXPECT_NE(result.err, notRegular);
    if (input.succeedsAtLimit) {
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

std::string unpublishableConfiguration() {
    std::string text = readFile(fixturePath("publication/orvane-publish.json"));
    const std::string version = R"("schemaVersion": 1)";
    return text.replace(text.find(version), version.size(), R"("schemaVersion": 2)");
}

std::vector<InputFile> inputFiles() {
    const std::string kotlin = tinyKotlinSource;
    return {
        {"manifest", {"manifest", "{}"}, 262'144, readFile(fixturePath("contract/m.json")), true},
        {"definition", {"definition", "{}"}, 8'388'608, readFile(fixturePath("declarative/d.json")), true},
        {"repository", {"repository", "{}"}, 33'554'432, readFile(fixturePath("packaging/index-v2.json")), true},
        // The signed-index commands: each reads its index before anything else.
        {"repository_sign", {"repository-sign", "{}", "repo.example", "k1", "missing.key", "out.json"}, 2'097'152,
         readFile(fixturePath("packaging/index-v2.json")), true, false},
        {"repository_update",
         {"repository-update", "{}", "missing.mangasource", "key", "https://example.com/p.mangasource", "repo.example",
          "k1", "missing.key", "out.json"},
         3'145'728, readFile(fixturePath("packaging/index-v2.json")), true, false},
        {"repository_verify",
         {"repository-verify", "{}", "repo.example", "k1", "A6EHv/POEL4dcN0Y50vAmWfk1jCbpQ1fHdyGZBJVMbg="}, 3'145'728,
         readFile(fixturePath("packaging/index-v2.json")), true, false},
        // Whatever does not decode is an invalid descriptor, not a JSON error.
        {"repository_enrollment", {"repository-enrollment", "{}"}, 65'536,
         readFile(fixturePath("distribution/demo.mangarepo")), false},
        // Schema 2 stops the run right after the read, before any project file is wanted.
        {"publish", {"publish", "{}"}, 262'144, unpublishableConfiguration(), true, false},
        {"mihon_analyze", {"mihon-analyze", "{}"}, 2'097'152, kotlin, false},
        // The tiny source has no draft: only the read is judged at the limit.
        {"mihon_convert", {"mihon-convert", "{}"}, 2'097'152, kotlin, false, false},
        // The theme profiles read their files as mihon-analyze does.
        {"mihon_madara_profile", {"mihon-madara-profile", "{}"}, 2'097'152,
         "class Tiny : Madara(\"Tiny\", \"https://tiny.test\", \"en\")\n", false},
        {"mihon_mangathemesia_profile", {"mihon-mangathemesia-profile", "{}"}, 2'097'152,
         "class Tiny : MangaThemesia(\"Tiny\", \"https://tiny.test\", \"en\")\n", false},
        // package-create reads its manifest, then its payload, before its key.
        {"package_create_manifest",
         {"package-create", "{}", fixturePath("packaging/dev-manifest.json"), "key", "out.mangasource"}, 262'144,
         readFile(fixturePath("packaging/dev-manifest.json")), true, false},
        {"package_create_payload",
         {"package-create", fixturePath("packaging/dev-manifest.json"), "{}", "key", "out.mangasource"},
         8'388'608, "{}", false, false},
        // The live health check reads both before anything goes out; a valid pair
        // at the limit goes on to the network, which these runs do not have.
        {"definition_live_health_manifest",
         {"definition-live-health", "{}", fixturePath("live/definition.json"), "q"}, 262'144,
         readFile(fixturePath("live/manifest.json")), true, false},
        {"definition_live_health_definition",
         {"definition-live-health", fixturePath("live/manifest.json"), "{}", "q"}, 8'388'608,
         readFile(fixturePath("live/definition.json")), true, false},
        // The other definition commands share that read.
        {"definition_collections_manifest",
         {"definition-collections", "{}", fixturePath("live/definition.json")}, 262'144,
         readFile(fixturePath("live/manifest.json")), true, false},
        {"definition_collections_definition",
         {"definition-collections", fixturePath("live/manifest.json"), "{}"}, 8'388'608,
         readFile(fixturePath("live/definition.json")), true, false},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryCommandThatReadsAFile, InputFileFaults, ::testing::ValuesIn(inputFiles()),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace karvel
