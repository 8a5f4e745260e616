/*
 * Drives SourcePackageInstaller against a real temporary directory through ScriptedFileSystem,
 * which can inject a failure or a side action into one file operation. The fixture trusts two keys
 * and signs packages built from goldenManifest with a chosen version, key and seed. The expected
 * layout is one directory per version under root/<sourceID>, plus a current.json naming the active
 * version. Tests cover the update and rollback policy, signing-key changes, bad state files and
 * identifiers, and that failed steps leave no partial version while errors outside the file system
 * pass through untranslated.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <new>

#include "PackagingTestSupport.h"
#include "contract/AppConfiguration.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourceInstallationError.h"
#include "packaging/SourcePackageError.h"
#include "packaging/SourcePackageInstaller.h"
#include "packaging/SourcePackageSigner.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

/// The names in a directory, hidden ones included, sorted by bytes.
std::vector<std::string> namesIn(const std::string& path, bool includeHidden) {
    std::vector<std::string> names;
    for (auto& entry : listDirectory(path, includeHidden)) names.push_back(std::move(entry.name));
    return names;
}

// The seed behind the pub-2 key, separate from the seed behind pub-1.
const Bytes otherSeed(32, '\x07');

/// Fails the named operation on paths containing `pathPart`, or runs `before`
/// ahead of it, to reach the installer's failure steps.
class ScriptedFileSystem final : public FileSystem {
public:
    // failOperation must equal an operation name exactly, while pathPart only has to occur
    // somewhere in the path.
    std::string failOperation;
    std::string pathPart;
    // When set, runs in place of the injected failure, and the real operation then proceeds unless
    // this throws.
    std::function<void(const std::string&)> before;

    void replaceFile(const std::string& path, std::string_view bytes, bool ownerOnly) override {
        check("replaceFile", path);
        FileSystem::replaceFile(path, bytes, ownerOnly);
    }
    void moveNoReplace(const std::string& from, const std::string& to) override {
        // Checks the destination, so a pathPart such as "/2.0.0" matches the final version
        // directory and not the staging source.
        check("moveNoReplace", to);
        FileSystem::moveNoReplace(from, to);
    }
    void createDirectories(const std::string& path) override {
        check("createDirectories", path);
        FileSystem::createDirectories(path);
    }

private:
    void check(const std::string& operation, const std::string& path) {
        if (operation != failOperation || path.find(pathPart) == std::string::npos) return;
        if (before) {
            before(path);
            return;
        }
        // A system FileError with EIO, which the tests expect install to report as
        // installationFailed.
        throw FileError(FileError::Kind::system, path, EIO);
    }
};

class SourcePackageInstallerTest : public ::testing::Test {
protected:
    testing::TemporaryDirectory temporary;
    std::string root = temporary.file("root");
    // Lies outside root, so a later read proves that nothing outside the source directory was
    // touched.
    std::string sentinel = temporary.write("sentinel", "still here");
    // Trusts two keys, each derived from its own seed.
    InMemoryTrustedSigningKeyStore store{std::vector<TrustedSigningKey>{
        {"pub-1", SourcePackageSigner().publicKey(testing::rfcSeed())},
        {"pub-2", SourcePackageSigner().publicKey(otherSeed)}}};
    ScriptedFileSystem fileSystem;
    // Declared after store and fileSystem because members are built in declaration order, and the
    // installer is given both.
    SourcePackageInstaller installer{
        root, SourcePackageVerifier(appManifestValidator(), store), fileSystem};

    static SourcePackage package(SemanticVersion version, std::string keyID = "pub-1",
                                 const Bytes& seed = testing::rfcSeed(), bool withResources = false) {
        SourceManifest manifest = testing::goldenManifest();
        manifest.version = version;
        manifest.signingIdentity.keyID = std::move(keyID);
        // The source body embeds the version, so each version's package bytes differ.
        // withResources adds the two optional resource files.
        return SourcePackageSigner().sign(manifest, "{\"v\":\"" + version.description() + "\"}",
                                          withResources ? std::optional(Bytes("PNG")) : std::nullopt,
                                          withResources ? std::optional(Bytes("[]")) : std::nullopt, seed);
    }

    std::string sourcePath() const { return root + "/dev.example.src"; }
    std::string statePath() const { return sourcePath() + "/current.json"; }

    template <class F>
    std::optional<SourceInstallationError> installationError(F&& f) {
        try {
            f();
        } catch (const SourceInstallationError& error) {
            return error;
        }
        return std::nullopt;
    }
};

TEST_F(SourcePackageInstallerTest, FirstInstallLaysOutTheSource) {
    auto state = installer.install(package({1, 0, 0}, "pub-1", testing::rfcSeed(), true), false);
    EXPECT_EQ(state, (InstalledSourceState{"dev.example.src", {1, 0, 0}}));
    // Hidden names are listed too, so no staging directory may be left behind.
    EXPECT_EQ(namesIn(sourcePath(), true), (std::vector<std::string>{"1.0.0", "current.json"}));
    EXPECT_EQ(namesIn(sourcePath() + "/1.0.0", true),
              (std::vector<std::string>{"filters.json", "icon.png", "manifest.json", "source.json"}));
    EXPECT_EQ(testing::readFile(statePath()), R"({"activeVersion":"1.0.0","sourceID":"dev.example.src"})");
    // The stored manifest has escaped slashes, unlike the index writer's unescapedSlashes form.
    EXPECT_NE(testing::readFile(sourcePath() + "/1.0.0/manifest.json").find("https:\\/\\/"),
              std::string::npos);
    EXPECT_EQ(installer.currentPackage("dev.example.src"),
              package({1, 0, 0}, "pub-1", testing::rfcSeed(), true));

    // Without resources only the manifest and the source files are written.
    installer.install(package({2, 0, 0}), false);
    EXPECT_EQ(namesIn(sourcePath() + "/2.0.0", true),
              (std::vector<std::string>{"manifest.json", "source.json"}));
}

TEST_F(SourcePackageInstallerTest, UpdatePolicyAndRollback) {
    installer.install(package({1, 0, 0}), false);
    installer.install(package({2, 0, 0}), false);
    // Reinstalling the active version, or installing a lower one such as 1.5.0 under 2.0.0, is
    // rejected.
    EXPECT_EQ(installationError([&] { installer.install(package({2, 0, 0}), false); }),
              SourceInstallationError::updateRejected());
    EXPECT_EQ(installationError([&] { installer.install(package({1, 5, 0}), false); }),
              SourceInstallationError::updateRejected());

    EXPECT_EQ(installer.rollback("dev.example.src", {1, 0, 0}),
              (InstalledSourceState{"dev.example.src", {1, 0, 0}}));
    EXPECT_EQ(installer.currentPackage("dev.example.src")->manifest.version, SemanticVersion(1, 0, 0));
    // After rolling back to 1.0.0, 2.0.0 is higher but still on disk, so the error is
    // versionAlreadyInstalled and not updateRejected.
    EXPECT_EQ(installationError([&] { installer.install(package({2, 0, 0}), false); }),
              SourceInstallationError::versionAlreadyInstalled());
    // Rollback also moves forward to any installed version.
    EXPECT_EQ(installer.rollback("dev.example.src", {2, 0, 0}).activeVersion, SemanticVersion(2, 0, 0));
}

TEST_F(SourcePackageInstallerTest, SigningKeyChanges) {
    installer.install(package({1, 0, 0}), false);
    // pub-2 is trusted, but switching a source from pub-1 needs the explicit flag that the next
    // install passes as true.
    auto changed = installationError([&] { installer.install(package({2, 0, 0}, "pub-2", otherSeed), false); });
    EXPECT_EQ(changed, SourceInstallationError::signingKeyChangeRequiresExplicitTrust("pub-1", "pub-2"));
    EXPECT_EQ(changed->description(),
              "signingKeyChangeRequiresExplicitTrust(previous: \"pub-1\", proposed: \"pub-2\")");
    installer.install(package({2, 0, 0}, "pub-2", otherSeed), true);

    // Same identifier, new bytes: the policy compares identifiers only.
    store.trust({"pub-2", SourcePackageSigner().publicKey(testing::rfcSeed())}, true);
    EXPECT_EQ(installer.install(package({3, 0, 0}, "pub-2", testing::rfcSeed()), false).activeVersion,
              SemanticVersion(3, 0, 0));

    // Verification comes first and touches nothing.
    EXPECT_THROW(installer.install(package({4, 0, 0}, "pub-2", otherSeed), true), SourcePackageError);
    EXPECT_EQ(fileKind(sourcePath() + "/4.0.0"), FileKind::missing);
}

TEST_F(SourcePackageInstallerTest, StateAndRollbackTargets) {
    // With nothing installed, currentPackage is empty, uninstall does nothing, and rollback
    // reports versionNotInstalled.
    EXPECT_EQ(installer.currentPackage("dev.example.src"), std::nullopt);
    EXPECT_NO_THROW(installer.uninstall("dev.example.src"));
    EXPECT_EQ(installationError([&] { installer.rollback("dev.example.src", {1, 0, 0}); }),
              SourceInstallationError::versionNotInstalled());

    installer.install(package({1, 0, 0}), false);
    // A state file naming another source is treated as a failure both when reading and when
    // installing.
    testing::writeFile(statePath(), R"({"activeVersion":"1.0.0","sourceID":"other.src"})");
    EXPECT_EQ(installationError([&] { installer.currentPackage("dev.example.src"); }),
              SourceInstallationError::installationFailed());
    EXPECT_EQ(installationError([&] { installer.install(package({2, 0, 0}), false); }),
              SourceInstallationError::installationFailed());

    // A version directory holding another version.
    createDirectories(sourcePath() + "/9.0.0");
    // The copied manifest still says 1.0.0, so rollback must check the manifest's version against
    // the directory name.
    for (const auto& name : {"manifest.json", "source.json"}) {
        testing::writeFile(sourcePath() + "/9.0.0/" + name,
                           testing::readFile(sourcePath() + "/1.0.0/" + name));
    }
    EXPECT_EQ(installationError([&] { installer.rollback("dev.example.src", {9, 0, 0}); }),
              SourceInstallationError::versionNotInstalled());
    // A one-letter change gives a source that does not exist.
    EXPECT_EQ(installationError([&] { installer.rollback("dev.example.srd", {1, 0, 0}); }),
              SourceInstallationError::versionNotInstalled());
    // Rollback does not read the state file, so it mends a broken one.
    EXPECT_EQ(installer.rollback("dev.example.src", {1, 0, 0}).activeVersion, SemanticVersion(1, 0, 0));

    installer.uninstall("dev.example.src");
    // Uninstall removes only the source's directory and keeps root.
    EXPECT_EQ(fileKind(sourcePath()), FileKind::missing);
    EXPECT_EQ(fileKind(root), FileKind::directory);
}

TEST(SourcePackageInstaller, NothingLiesBelowARegularFile) {
    // A root that is a regular file holds no source: nothing exists at any path under it.
    testing::TemporaryDirectory temporary;
    // The root path is a regular file, not a directory.
    std::string root = temporary.write("root", "a file");
    InMemoryTrustedSigningKeyStore store;
    SourcePackageInstaller installer(
        root, SourcePackageVerifier(appManifestValidator(), store));
    EXPECT_EQ(installer.currentPackage("dev.example.src"), std::nullopt);
    EXPECT_NO_THROW(installer.uninstall("dev.example.src"));
    EXPECT_EQ(testing::readFile(root), "a file");
}

TEST_F(SourcePackageInstallerTest, IdentifiersThatAreNoPathComponentTouchNothing) {
    installer.install(package({1, 0, 0}), false);
    // Covers traversal, an empty ID, separators, dots, a case variant of the real ID and a
    // 129-character ID; each must be refused without touching the disk.
    for (const std::string& id : std::vector<std::string>{"..", "", "a/b", ".", "../root", "Dev.Example.src",
                                                       std::string(129, 'a')}) {
        EXPECT_EQ(installationError([&] { installer.uninstall(id); }),
                  SourceInstallationError::installationFailed())
            << id;
        EXPECT_EQ(installationError([&] { installer.currentPackage(id); }),
                  SourceInstallationError::installationFailed())
            << id;
        EXPECT_EQ(installationError([&] { installer.rollback(id, {1, 0, 0}); }),
                  SourceInstallationError::versionNotInstalled())
            << id;
    }
    EXPECT_EQ(testing::readFile(sentinel), "still here");
    EXPECT_EQ(installer.currentPackage("dev.example.src")->manifest.version, SemanticVersion(1, 0, 0));
}

TEST_F(SourcePackageInstallerTest, StateFileMustBeASmallRegularFile) {
    installer.install(package({1, 0, 0}), false);
    std::string saved = testing::readFile(statePath());
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    // The link points at a valid copy of the state and is still refused, as are a FIFO, an
    // oversized file, a directory and broken JSON.
    std::vector<Case> cases = {
        {"link", [&] { ASSERT_EQ(::symlink((sourcePath() + "/real.json").c_str(), statePath().c_str()), 0); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(statePath().c_str(), 0600), 0); }},
        {"4,097 bytes", [&] { testing::writeFile(statePath(), saved + std::string(4097 - saved.size(), ' ')); }},
        {"directory", [&] { ASSERT_EQ(::mkdir(statePath().c_str(), 0700), 0); }},
        {"not JSON", [&] { testing::writeFile(statePath(), "{"); }},
    };
    // Holds valid state, so the link case fails only because the state file is a link.
    testing::writeFile(sourcePath() + "/real.json", saved);
    // Clears whatever the previous case left. One of unlink and rmdir fails harmlessly, depending
    // on whether a file or a directory is there.
    for (const auto& c : cases) {
        ::unlink(statePath().c_str());
        ::rmdir(statePath().c_str());
        c.setUp();
        EXPECT_EQ(installationError([&] { installer.currentPackage("dev.example.src"); }),
                  SourceInstallationError::installationFailed())
            << c.name;
    }
    ::rmdir(statePath().c_str());
    // Exactly 4,096 bytes is accepted, so the limit is inclusive. Space padding keeps the JSON
    // valid.
    testing::writeFile(statePath(), saved + std::string(4096 - saved.size(), ' '));
    EXPECT_TRUE(installer.currentPackage("dev.example.src"));
}

TEST_F(SourcePackageInstallerTest, FailedStepsLeaveNoPartialVersion) {
    installer.install(package({1, 0, 0}), false);
    std::string state = testing::readFile(statePath());

    fileSystem.failOperation = "replaceFile";
    // Fails writing a version file; neither 2.0.0 nor a staging directory may remain.
    fileSystem.pathPart = "/source.json";
    EXPECT_EQ(installationError([&] { installer.install(package({2, 0, 0}), false); }),
              SourceInstallationError::installationFailed());
    EXPECT_EQ(namesIn(sourcePath(), true), (std::vector<std::string>{"1.0.0", "current.json"}));

    // Fails writing the state file; 2.0.0 still must not remain, and the old state stays byte for
    // byte.
    fileSystem.pathPart = "/current.json";
    EXPECT_EQ(installationError([&] { installer.install(package({2, 0, 0}), false); }),
              SourceInstallationError::installationFailed());
    EXPECT_EQ(namesIn(sourcePath(), true), (std::vector<std::string>{"1.0.0", "current.json"}));
    EXPECT_EQ(testing::readFile(statePath()), state);

    fileSystem.failOperation = "createDirectories";
    fileSystem.pathPart = ".staging-";
    EXPECT_EQ(installationError([&] { installer.install(package({2, 0, 0}), false); }),
              SourceInstallationError::installationFailed());

    // An empty directory appearing at the version path just before the move is not replaced.
    fileSystem.failOperation = "moveNoReplace";
    fileSystem.pathPart = "/2.0.0";
    // Creates the target and then lets the real move run, which then finds the path taken.
    fileSystem.before = [](const std::string& path) { createDirectories(path); };
    EXPECT_EQ(installationError([&] { installer.install(package({2, 0, 0}), false); }),
              SourceInstallationError::versionAlreadyInstalled());
    EXPECT_EQ(namesIn(sourcePath(), true),
              (std::vector<std::string>{"1.0.0", "2.0.0", "current.json"}));
    EXPECT_TRUE(namesIn(sourcePath() + "/2.0.0", true).empty());
    EXPECT_EQ(testing::readFile(statePath()), state);
}

TEST_F(SourcePackageInstallerTest, FailuresOutsideTheFileSystemAreNotInstallationFailures) {
    // Running out of memory, or a fault in the program, is no answer about the disk:
    // it passes through each step untranslated.
    installer.install(package({1, 0, 0}), false);
    const struct Case {
        const char* operation;
        const char* pathPart;
    } cases[] = {
        {"createDirectories", ".staging-"},
        {"replaceFile", "/source.json"},
        {"moveNoReplace", "/2.0.0"},
        {"replaceFile", "/current.json"},
    };
    for (const auto& c : cases) {
        fileSystem.failOperation = c.operation;
        fileSystem.pathPart = c.pathPart;
        // Throws bad_alloc at each of the four points, and each time it must reach the caller
        // unchanged.
        fileSystem.before = [](const std::string&) { throw std::bad_alloc(); };
        EXPECT_THROW(installer.install(package({2, 0, 0}), false), std::bad_alloc) << c.operation << c.pathPart;
    }
}

TEST_F(SourcePackageInstallerTest, StagingNamesAreUpperCaseUUIDs) {
    std::string seen;
    fileSystem.failOperation = "createDirectories";
    fileSystem.pathPart = ".staging-";
    // Only records the path and does not throw, so the real operation runs and the install
    // succeeds.
    fileSystem.before = [&](const std::string& path) { seen = path; };
    installer.install(package({1, 0, 0}), false);
    // 9 is the length of ".staging-".
    auto name = seen.substr(seen.find(".staging-") + 9);
    ASSERT_EQ(name.size(), 36u) << seen;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Hyphens sit at positions 8, 13, 18 and 23 of the 36 characters, the 8-4-4-4-12 UUID
        // layout.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(name[i], '-');
        } else {
            EXPECT_TRUE(std::isdigit(name[i]) || (name[i] >= 'A' && name[i] <= 'F')) << name;
        }
    }
    // After a successful install the staging directory is gone.
    EXPECT_EQ(namesIn(sourcePath(), true), (std::vector<std::string>{"1.0.0", "current.json"}));
}

}  // namespace
}  // namespace karvel
