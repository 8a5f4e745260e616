/*
 * Runs the repository-sign, repository-verify, repository-create and repository-update commands as
 * a separate process inside a fresh temporary Workspace, and checks their exact standard output,
 * standard error and exit status. Each Workspace holds the repository private key file and an
 * unsigned empty index, and package() adds signed source packages when a test needs them. The
 * sign, create and verify helpers fill in the fixed repository identifier, key identifier and key
 * file, so each test varies only what it probes. Failure tests also check that no output file is
 * left behind, and every successful write is verified again to show the result round-trips.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cli/CommandHarness.h"
#include "cli/CLIError.h"
#include "distribution/RepositoryIndexSigner.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/PackagingTestSupport.h"
#include "packaging/SourcePackageSigner.h"
#include "platform/Files.h"
#include "platform/JSONDecoding.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::readFile;
using testing::runKarvel;
using testing::TemporaryDirectory;

// Base64 public keys given on the command line. p1 is the key the commands print as the repository
// key in keyLines and the one verify accepts. p2 is the publisher key that create and update
// accept for packages signed with publisherSeed().
const std::string p1 = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
const std::string p2 = "PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=";
// The two lines that every successful sign or create prints after its first line; they name p1,
// the public half of the repository key in k1.key.
const std::string keyLines =
    "repository public key (base64): 11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n"
    "repository key fingerprint (sha256): 21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9\n";
// Unsigned index with no entries and a fixed generatedAt, so signing it gives the same bytes on
// each run; it is also handed to update as a file that is not an envelope.
const std::string emptyIndex = R"({"entries":[],"generatedAt":"2024-05-06T07:08:09Z","schemaVersion":2})" "\n";
const std::string packageURL = "https://repo.example.org/packages/en.example-1.0.0.mangasource";

/// The RFC 8032 test-2 seed signs the packages.
Bytes publisherSeed() { return testing::rfcSeed2(); }

/// A directory holding the repository key k1.key (the RFC 8032 test-1 seed, 0600),
/// the unsigned index idx.json and packages of en.example.
class Workspace {
public:
    TemporaryDirectory directory;

    Workspace() {
        // The key file holds the Base64 seed and a newline and is made owner-only, because the
        // signing commands refuse a key file that others can read (the Failures test widens it to
        // 0640 to see that error).
        const auto key = directory.write("k1.key", base64Encode(testing::rfcSeed()) + "\n");
        ::chmod(key.c_str(), 0600);
        directory.write("idx.json", emptyIndex);
    }

    // Full path of a file inside the workspace, for reading results back and for commands that are
    // not run with this directory as their working directory.
    std::string path(std::string_view name) const { return directory.file(name); }

    /// en.example at `version`, signed with the test-2 seed, as a package file.
    std::string package(SemanticVersion version, std::string_view name) const {
        SourceManifest manifest = testing::goldenManifest();
        manifest.id = "en.example";
        manifest.version = version;
        // Both optional arguments are left empty; the package is signed with the test-2 seed, so
        // p2 verifies it and p1 does not.
        const auto signedPackage = SourcePackageSigner().sign(manifest, R"({"schemaVersion":1})", std::nullopt,
                                                              std::nullopt, publisherSeed());
        // Returns the path that was written, so the result can be passed straight to a command.
        return directory.write(
            name, ArchivedSourcePackageWriter(ArchivedSourcePackageWriter::Limits{}).archiveData(signedPackage));
    }

    testing::ProcessResult run(const std::vector<std::string>& arguments) const {
        // Runs the real program with the workspace as its working directory, so relative file
        // names in the arguments resolve inside it.
        return runKarvel(arguments, directory.path());
    }

    testing::ProcessResult sign(const std::string& output = "out.json") const {
        // The positional order is index, repository identifier, key identifier, private key file,
        // output; the output defaults to out.json.
        return run({"repository-sign", "idx.json", "demo.repo", "demo-repository-key", "k1.key", output});
    }

    testing::ProcessResult create(const std::string& output, std::vector<std::string> options = {},
                                  const std::string& publisherKey = p2) const {
        package({1, 0, 0}, "pkg.mangasource");
        std::vector<std::string> arguments = {"repository-create", "pkg.mangasource", publisherKey, packageURL,
                                              "demo.repo", "demo-repository-key", "k1.key", output};
        // Options go after all positional arguments, so a test can pass flags and values in
        // whatever order it wants to probe.
        arguments.insert(arguments.end(), options.begin(), options.end());
        return run(arguments);
    }

    // Defaults to p1, the repository key, so a plain verify succeeds on anything that sign or
    // create wrote in this workspace.
    testing::ProcessResult verify(const std::string& file, const std::string& key = p1) const {
        return run({"repository-verify", file, "demo.repo", "demo-repository-key", key});
    }
};

// Success means exactly out on standard output, nothing on standard error and status 0; out must
// match in full, not as a prefix.
void expectSuccess(const testing::ProcessResult& result, const std::string& out) {
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.status, 0);
}

// Failure means no standard output, a single line of "error: " plus error, and status 1; name
// labels which table case broke.
void expectFailure(const testing::ProcessResult& result, const std::string& error, const char* name = "") {
    EXPECT_EQ(result.out, "") << name;
    EXPECT_EQ(result.err, "error: " + error + "\n") << name;
    EXPECT_EQ(result.status, 1) << name;
}

TEST(RepositorySignCommand, SignsTheFileAsReadAndNeverReplacesTheOutput) {
    Workspace w;
    expectSuccess(w.sign(), "created signed repository: demo.repo\n" + keyLines);
    const auto file = readFile(w.path("out.json"));
    // Ed25519 signatures are deterministic, so the same index, identifiers and seed give the same
    // envelope; the size and hash pin its exact bytes.
    EXPECT_EQ(file.size(), 377u);
    EXPECT_EQ(sha256Hex(file), "d54ff3c3b4b7e4444d855e8431d26e72176446c19a0c7b5bc171d482433b4dbc");
    expectSuccess(w.verify("out.json"), "valid signed repository v2: 0 entries\n");

    // A second sign to the same path fails, and the next check shows the file is byte for byte the
    // one written first.
    expectFailure(w.sign(), "output already exists");
    EXPECT_EQ(readFile(w.path("out.json")), file);
}

TEST(RepositorySignCommand, Failures) {
    struct Case {
        const char* name;
        std::string index;
        std::string repositoryID;
        std::string error;
    };
    std::string tooMany = R"({"schemaVersion":2,"generatedAt":"2024-05-06T07:08:09Z","entries":[)";
    // Entries that decode; the count is checked before any entry's rules.
    const std::string entry =
        R"({"sourceID":"a","version":"1.0.0","packageURL":"https://a.example/p","integrityHash":"h",)"
        R"("signingKeyID":"k","publishedAt":"2024-05-06T07:08:09Z"})";
    // 5001 copies of the entry joined by commas, the first without one, which is one more than the
    // 5000 the error names.
    for (int i = 0; i < 5001; ++i) tooMany += (i ? "," : "") + entry;
    tooMany += "]}";
    // The over-size case is 2,097,153 spaces, one byte past 2 MiB (2,097,152), and it is refused
    // for its size before it is parsed as JSON.
    const std::vector<Case> cases = {
        {"schema 3", R"({"schemaVersion":3,"generatedAt":"2024-05-06T07:08:09Z","entries":[]})", "demo.repo",
         "unsupportedSchema(3)"},
        {"5001 entries, too many before any is read", tooMany, "demo.repo", "tooManyEntries(maximum: 5000)"},
        {"file over 2 MiB", std::string(2'097'153, ' '), "demo.repo", cli::CLIError::inputTooLarge().description()},
        {"bad repository identifier", emptyIndex, "Demo", "invalidRepositoryID"},
    };
    // A fresh Workspace for each case replaces idx.json with that case's index, so one case's
    // out.json cannot hide another case's failure.
    for (const auto& c : cases) {
        Workspace w;
        w.directory.write("idx.json", c.index);
        const auto result =
            w.run({"repository-sign", "idx.json", c.repositoryID, "demo-repository-key", "k1.key", "out.json"});
        // 7 is the length of "error: ", so this compares only the start of the message up to the
        // expected reason; some messages carry more text after it.
        EXPECT_EQ(result.err.substr(0, 7 + c.error.size()), "error: " + c.error) << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
        // Every rejected sign leaves no output file.
        EXPECT_EQ(fileKind(w.path("out.json")), FileKind::missing) << c.name;
    }

    // Widening the key file to 0640 gives its group read access, and sign refuses the file.
    Workspace w;
    ::chmod(w.path("k1.key").c_str(), 0640);
    expectFailure(w.sign(), cli::CLIError::insecurePrivateKeyFile().description());
}

TEST(RepositoryVerifyCommand, ChecksTheEnvelopeAgainstTheGivenKey) {
    Workspace w;
    // The signed out.json is the valid envelope that the mismatch cases test one changed argument
    // against.
    ASSERT_EQ(w.sign().status, 0);
    // One byte over the 2,097,152 maximum. It is signed with RepositoryIndexSigner directly, since
    // the sign command would refuse this input, so only verify's own limit is reached.
    const std::string bigPayload = Bytes(2'097'153, ' ');
    w.directory.write("big.json",
                      RepositoryIndexSigner().sign(bigPayload, "demo.repo", "demo-repository-key", testing::rfcSeed()).encoded());
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    // The invalid-Base64 case names a file that does not exist yet still gets the key error, so
    // the key is checked before the file is read; "AAAA" decodes to three bytes, far short of an
    // Ed25519 public key.
    const std::vector<Case> cases = {
        {"another repository", {"out.json", "other.repo", "demo-repository-key", p1},
         "repositoryIdentityMismatch(expected: \"other.repo\", actual: \"demo.repo\")"},
        {"another key identifier", {"out.json", "demo.repo", "other-key", p1},
         "requiredKeyMismatch(expected: \"other-key\", actual: \"demo-repository-key\")"},
        {"key not Base64, file never opened", {"missing.json", "demo.repo", "demo-repository-key", "not base64!"},
         "public key must be base64-encoded Ed25519 raw key data"},
        {"three-byte key", {"out.json", "demo.repo", "demo-repository-key", "AAAA"}, "invalidPublicKey"},
        {"bad key identifier", {"out.json", "demo.repo", "-k", p1}, "invalidKeyID"},
        {"another key", {"out.json", "demo.repo", "demo-repository-key", p2}, "invalidSignature"},
        {"payload of 2,097,153 bytes", {"big.json", "demo.repo", "demo-repository-key", p1},
         "payloadTooLarge(actual: 2097153, maximum: 2097152)"},
        {"missing file", {"missing.json", "demo.repo", "demo-repository-key", p1},
         cli::CLIError::inputNotRegularFile().description()},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"repository-verify"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // name is passed so that a failing expectation says which case broke.
        expectFailure(w.run(arguments), c.error, c.name);
    }
}

TEST(RepositoryVerifyCommand, AcceptsAReindentedEnvelope) {
    Workspace w;
    ASSERT_EQ(w.sign().status, 0);
    auto file = readFile(w.path("out.json"));
    std::string compact;
    // Removing every newline puts the envelope on one line; verification still passes, so it does
    // not depend on the envelope's formatting.
    for (char c : file) {
        if (c != '\n') compact += c;
    }
    w.directory.write("compact.json", compact);
    expectSuccess(w.verify("compact.json"), "valid signed repository v2: 0 entries\n");

    // One changed payload byte ("{" is "ey" in the Base64 of the payload) breaks it.
    const auto at = file.find("\"ey");
    ASSERT_NE(at, std::string::npos);
    // at points at the quote, so at + 1 is the 'e'; changing it to 'f' alters a decoded payload
    // byte while the file stays valid JSON.
    file[at + 1] = 'f';
    w.directory.write("changed.json", file);
    expectFailure(w.verify("changed.json"), "invalidSignature");
}

TEST(RepositoryCreateCommand, ListsOneVerifiedPackage) {
    Workspace w;
    // The output lists the one package's source identifier, version and URL, and --recommended
    // must show up in the signed payload.
    expectSuccess(w.create("i1.json", {"--recommended"}),
                  "created repository index: demo.repo\n"
                  "source: en.example 1.0.0\n"
                  "package URL: " + packageURL + "\n" + keyLines);
    expectSuccess(w.verify("i1.json"), "valid signed repository v2: 1 entries\n");
    // The payload is the signed JSON text taken from the decoded envelope, so substring searches
    // check the exact fields that were signed.
    const auto envelope = decodeJSON(readFile(w.path("i1.json")), SignedRepositoryIndexEnvelope::fromJSON);
    EXPECT_NE(envelope.payload.find(R"("recommended":true)"), std::string::npos) << envelope.payload;
    EXPECT_NE(envelope.payload.find(R"("packageURL":")" + packageURL + "\""), std::string::npos);

    // Without the flag the summary holds no recommendation at all.
    ASSERT_EQ(w.create("plain.json").status, 0);
    const auto plain = decodeJSON(readFile(w.path("plain.json")), SignedRepositoryIndexEnvelope::fromJSON);
    EXPECT_EQ(plain.payload.find("recommended"), std::string::npos);

    // The flag may stand between "--icon-url" and its value.
    ASSERT_EQ(w.create("icon.json", {"--icon-url", "--recommended", "https://repo.example.org/i.png"}).status, 0);
    const auto icon = decodeJSON(readFile(w.path("icon.json")), SignedRepositoryIndexEnvelope::fromJSON);
    // Finding iconURL set to this URL shows that --icon-url took the value after the flag, not the
    // flag itself.
    EXPECT_NE(icon.payload.find(R"("iconURL":"https://repo.example.org/i.png")"), std::string::npos);
}

TEST(RepositoryCreateCommand, Failures) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string publisherKey;
        std::string error;
    };
    // An empty error marks the cases that fail with the usage message rather than a specific
    // error: a plain http icon URL and an unknown option.
    const std::vector<Case> cases = {
        {"the repository's key as publisher key", {}, p1, "packageVerificationFailed"},
        {"publisher key not Base64", {}, "not base64!", "public key must be base64-encoded Ed25519 raw key data"},
        {"31-byte publisher key", {}, base64Encode(Bytes(31, 'k')), "invalidPublisherKey"},
        {"icon URL twice", {"--icon-url", "https://a.example/i.png", "--icon-url", "https://a.example/j.png"}, p2,
         "resource option --icon-url was given more than once"},
        {"plain http icon", {"--icon-url", "http://a.example/i.png"}, p2, ""},
        {"unknown option", {"--icon", "i.png"}, p2, ""},
    };
    for (const auto& c : cases) {
        Workspace w;
        const auto result = w.create("i1.json", c.options, c.publisherKey);
        if (c.error.empty()) {
            // 13 is the length of "error: usage:".
            EXPECT_EQ(result.err.substr(0, 13), "error: usage:") << c.name;
            EXPECT_EQ(result.status, 1) << c.name;
        } else {
            expectFailure(result, c.error, c.name);
        }
        // No case leaves an output file, even though create always wrote the package first.
        EXPECT_EQ(fileKind(w.path("i1.json")), FileKind::missing) << c.name;
    }

    // A positional URL containing a space cannot be parsed, and it is reported as a usage error
    // rather than a specific one.
    Workspace w;
    w.package({1, 0, 0}, "pkg.mangasource");
    const auto result = w.run({"repository-create", "pkg.mangasource", p2, "https://a b", "demo.repo",
                               "demo-repository-key", "k1.key", "i1.json"});
    EXPECT_EQ(result.err.substr(0, 13), "error: usage:") << "URL that does not parse";
    EXPECT_EQ(result.status, 1);
}

testing::ProcessResult update(const Workspace& w, const std::string& existing, const std::string& package,
                              const std::string& output) {
    // The order is existing signed index, new package, publisher key and package URL, followed by
    // the same repository, key and output arguments that create takes.
    return w.run({"repository-update", existing, package, p2, packageURL, "demo.repo", "demo-repository-key",
                  "k1.key", output});
}

TEST(RepositoryUpdateCommand, AddsAVersionAndRefusesOnePublishedAlready) {
    Workspace w;
    // The first index comes from create, so update starts from a signed envelope with one entry.
    ASSERT_EQ(w.create("i1.json", {"--recommended"}).status, 0);
    w.package({1, 1, 0}, "pkg-1.1.0.mangasource");
    expectSuccess(update(w, "i1.json", "pkg-1.1.0.mangasource", "i2.json"),
                  "updated repository index: demo.repo\nadded source: en.example 1.1.0\n");
    expectSuccess(w.verify("i2.json"), "valid signed repository v2: 2 entries\n");
    const auto payload = decodeJSON(readFile(w.path("i2.json")), SignedRepositoryIndexEnvelope::fromJSON).payload;
    // The new 1.1.0 entry follows the existing 1.0.0 entry in the payload.
    EXPECT_LT(payload.find(R"("version":"1.0.0")"), payload.find(R"("version":"1.1.0")")) << payload;

    // Republishing 1.0.0 is refused and leaves i3.json unwritten.
    expectFailure(update(w, "i2.json", "pkg.mangasource", "i3.json"),
                  "sourceVersionAlreadyPublished(\"en.example\", 1.0.0)");
    EXPECT_EQ(fileKind(w.path("i3.json")), FileKind::missing);

    // An index of another repository, or signed by another key, is not this repository's to extend.
    const auto other = RepositoryIndexSigner().sign(readFile(w.path("idx.json")), "other.repo",
                                                    "demo-repository-key", testing::rfcSeed());
    // Signed with the right key and key identifier but for other.repo, so only the repository
    // identity differs.
    w.directory.write("other.json", other.encoded());
    expectFailure(update(w, "other.json", "pkg-1.1.0.mangasource", "i3.json"),
                  "repositoryIdentityMismatch(expected: \"demo.repo\", actual: \"other.repo\")");
    // A plain unsigned index is not an envelope, so update fails while decoding it; 27 is the
    // length of "error: JSON decoding failed".
    w.directory.write("not-envelope.json", emptyIndex);
    const auto result = update(w, "not-envelope.json", "pkg-1.1.0.mangasource", "i3.json");
    EXPECT_EQ(result.err.substr(0, 27), "error: JSON decoding failed");
    EXPECT_EQ(fileKind(w.path("i3.json")), FileKind::missing);
}

TEST(SignedRepositoryCommands, DateTheIndexByTheContextClock) {
    Workspace w;
    w.package({1, 0, 0}, "pkg.mangasource");
    w.package({1, 1, 0}, "pkg-1.1.0.mangasource");
    testing::CommandHarness harness;  // 2026-12-13T09:30:00.75Z
    // The harness is not given the workspace, so every file is named by its full path.
    const auto created = harness.run({"repository-create", w.path("pkg.mangasource"), p2, packageURL, "demo.repo",
                                      "demo-repository-key", w.path("k1.key"), w.path("i1.json")});
    ASSERT_EQ(created.status, 0) << created.err;
    const auto first = decodeJSON(readFile(w.path("i1.json")), SignedRepositoryIndexEnvelope::fromJSON).payload;
    // Both stamps drop the clock's fractional seconds, and the first entry's publishedAt equals
    // the index's generatedAt.
    EXPECT_NE(first.find(R"("generatedAt":"2026-12-13T09:30:00Z")"), std::string::npos) << first;
    EXPECT_NE(first.find(R"("publishedAt":"2026-12-13T09:30:00Z")"), std::string::npos) << first;

    // The same second again: the update is dated one second after the existing index.
    const auto updated = harness.run({"repository-update", w.path("i1.json"), w.path("pkg-1.1.0.mangasource"), p2,
                                      packageURL, "demo.repo", "demo-repository-key", w.path("k1.key"),
                                      w.path("i2.json")});
    EXPECT_EQ(updated.out, "updated repository index: demo.repo\nadded source: en.example 1.1.0\n");
    ASSERT_EQ(updated.status, 0) << updated.err;
    const auto second = decodeJSON(readFile(w.path("i2.json")), SignedRepositoryIndexEnvelope::fromJSON).payload;
    // A generatedAt equal to the existing one would not be later, so the new index takes the next
    // whole second.
    EXPECT_NE(second.find(R"("generatedAt":"2026-12-13T09:30:01Z")"), std::string::npos) << second;
}

}  // namespace
}  // namespace karvel
