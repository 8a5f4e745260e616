/*
 * Tests repository-enrollment-create, which writes a .mangarepo descriptor from its arguments and
 * prints the id, fingerprint and import link, and repository-enrollment, which validates such a
 * file. CreateArguments holds the demo arguments, and each failure case changes one of them. The
 * written file and the link are pinned to the same size and hashes the publish tests expect, so
 * both commands must build the same descriptor from the same data.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "cli/CommandHarness.h"
#include "cli/CLIError.h"
#include "platform/Crypto.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::readFile;
using testing::TemporaryDirectory;

const std::string p1 = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
// Both commands print this line for the demo arguments.
const std::string fingerprintLine =
    "fingerprint (sha256): 21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9\n";

struct CreateArguments {
    std::string id = "demo.repo";
    std::string operatorName = "Demo Operator";
    std::string indexURL = "https://repo.example.org/index.json";
    // Mixed case, spaces, a repeat and empty items must all reduce to the single domain in the
    // publish fixture, since the written file hashes to the same value there.
    std::string domains = "Repo.Example.org, repo.example.org ,,";
    std::string keyID = "demo-repository-key";
    std::string publicKey = p1;

    std::vector<std::string> with(const std::string& output) const {
        // Seven arguments in a fixed order, followed by the output path.
        return {"repository-enrollment-create", id, operatorName, indexURL, domains, keyID, publicKey, output};
    }
};

void expectFailure(const testing::CommandRun& run, const std::string& error, const char* name = "") {
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err, "error: " + error + "\n") << name;
    EXPECT_EQ(run.status, 1) << name;
}

TEST(RepositoryEnrollmentCreateCommand, WritesTheDescriptorAndPrintsItsLink) {
    TemporaryDirectory directory;
    const std::string output = directory.file("out.mangarepo");
    const auto run = testing::runCommand(CreateArguments().with(output));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const std::string prefix = "created repository enrollment: demo.repo\n" + fingerprintLine + "import URL: ";
    ASSERT_EQ(run.out.substr(0, prefix.size()), prefix);
    // The link is the rest of stdout without its final newline.
    const std::string link = run.out.substr(prefix.size(), run.out.size() - prefix.size() - 1);
    EXPECT_EQ(link.size(), 550u);
    EXPECT_EQ(link.substr(0, 80), "orvane://repository/enroll?payload=ewogICJhbGxvd2VkRG9tYWlucyIgOiBbCiAgICAicmVwb");
    EXPECT_EQ(sha256Hex(link), "952f17a3cc80dd3d5fc268702918ba0192cda0fd53e6004bbc2b0d746c79ed12");
    EXPECT_EQ(run.out.back(), '\n');

    const std::string file = readFile(output);
    EXPECT_EQ(file.size(), 386u);
    EXPECT_EQ(sha256Hex(file), "dd2e46ac419c95d75d9a074d8cf6aa671e16c745586b2c87a6ff6a4f271803e4");

    const auto read = testing::runCommand({"repository-enrollment", output});
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(read.out, "valid repository enrollment: demo.repo\noperator: Demo Operator\n" + fingerprintLine);
    EXPECT_EQ(read.status, 0);

    // A second create refuses an existing output and leaves the first file unchanged.
    expectFailure(testing::runCommand(CreateArguments().with(output)), "output already exists");
    EXPECT_EQ(readFile(output), file);
}

TEST(RepositoryEnrollmentCreateCommand, FailuresWriteNoFile) {
    struct Case {
        const char* name;
        std::function<void(CreateArguments&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"operator with a leading space", [](auto& a) { a.operatorName = " Demo"; }, "invalidOperatorName"},
        {"key ID -bad", [](auto& a) { a.keyID = "-bad"; }, "invalidConfiguration"},
        {"no domains", [](auto& a) { a.domains = ","; }, "invalidConfiguration"},
        {"http index", [](auto& a) { a.indexURL = "http://repo.example.org/index.json"; }, "invalidConfiguration"},
        {"16-byte key", [](auto& a) { a.publicKey = "AAAAAAAAAAAAAAAAAAAAAA=="; }, "invalidKey"},
        {"key not Base64", [](auto& a) { a.publicKey = "not base64!"; }, cli::usageText()},
        {"index not a URL", [](auto& a) { a.indexURL = "https://repo example.org/"; }, cli::usageText()},
    };
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        CreateArguments arguments;
        c.change(arguments);
        // The sub directory does not exist yet; checking that neither it nor the file appears
        // shows that nothing is created before the arguments are validated.
        const std::string output = directory.file("sub/out.mangarepo");
        expectFailure(testing::runCommand(arguments.with(output)), c.error, c.name);
        EXPECT_EQ(fileKind(output), FileKind::missing) << c.name;
        EXPECT_EQ(fileKind(directory.file("sub")), FileKind::missing) << c.name;
    }
}

TEST(RepositoryEnrollmentCommand, Refusals) {
    TemporaryDirectory directory;
    const std::string good = directory.file("good.mangarepo");
    ASSERT_EQ(testing::runCommand(CreateArguments().with(good)).status, 0);
    const std::string file = readFile(good);
    // Replaces the first match and assumes it is present; npos would not be caught here.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = file;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string fingerprintUpper = file;
    // The 64 characters that start with "21fe31df" are upper-cased, and the file is then refused
    // with fingerprintMismatch, so the comparison is case-sensitive.
    const auto at = fingerprintUpper.find("21fe31df");
    for (std::size_t i = at; i < at + 64; ++i)
        fingerprintUpper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(fingerprintUpper[i])));

    struct Case {
        const char* name;
        std::string contents;
        std::string error;
    };
    // Adding example.org after repo.example.org breaks the sort order.
    const std::string domainsReversed = replaced("\"repo.example.org\"\n", "\"repo.example.org\",\n    \"example.org\"\n");
    const std::vector<Case> cases = {
        {"65,537 bytes", std::string(65'537, ' '), "input exceeds the supported size limit"},
        {"domains reversed", domainsReversed, "domainsNotNormalized"},
        {"fingerprint in upper case", fingerprintUpper, "fingerprintMismatch"},
        {"schema 2", replaced("\"schemaVersion\" : 1", "\"schemaVersion\" : 2"), "unsupportedSchema(2)"},
        {"feedbackURL null", replaced("{", "{\n  \"feedbackURL\" : null,"), ""},
        {"feedbackURL mailto", replaced("{", "{\n  \"feedbackURL\" : \"mailto:ops@example.org\","), ""},
        {"feedbackURL http", replaced("{", "{\n  \"feedbackURL\" : \"http://repo.example.org/f\","),
         "invalidDescriptor"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same path.
        const std::string path = directory.write("case.mangarepo", c.contents);
        const auto run = testing::runCommand({"repository-enrollment", path});
        // An empty error marks a case that must be accepted, such as a null or mailto feedbackURL.
        if (c.error.empty()) {
            EXPECT_EQ(run.err, "") << c.name;
            EXPECT_EQ(run.status, 0) << c.name;
        } else {
            expectFailure(run, c.error, c.name);
        }
    }
}

TEST(RepositoryEnrollmentCommands, RunAsTheRealProgram) {
    TemporaryDirectory directory;
    // Runs the real program with the temporary directory as working directory, using a relative
    // output path.
    const auto created = testing::runKarvel(CreateArguments().with("out.mangarepo"), directory.path());
    EXPECT_EQ(created.err, "");
    EXPECT_EQ(created.status, 0);
    EXPECT_EQ(created.out.substr(0, 41), "created repository enrollment: demo.repo\n");
    EXPECT_EQ(sha256Hex(readFile(directory.file("out.mangarepo"))),
              "dd2e46ac419c95d75d9a074d8cf6aa671e16c745586b2c87a6ff6a4f271803e4");

    const auto read = testing::runKarvel({"repository-enrollment", "out.mangarepo"}, directory.path());
    EXPECT_EQ(read.out, "valid repository enrollment: demo.repo\noperator: Demo Operator\n" + fingerprintLine);
    EXPECT_EQ(read.status, 0);

    CreateArguments badKey;
    badKey.publicKey = "not base64!";
    // A key that is not base64 fails with the usage text and writes no file.
    const auto refused = testing::runKarvel(badKey.with("bad.mangarepo"), directory.path());
    EXPECT_EQ(refused.err, "error: " + cli::usageText() + "\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(fileKind(directory.file("bad.mangarepo")), FileKind::missing);
}

}  // namespace
}  // namespace karvel
