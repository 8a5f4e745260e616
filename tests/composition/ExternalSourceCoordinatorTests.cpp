/*
 * Tests ExternalSourceCoordinator against a real installer, a SourceRegistry wrapped to record
 * each call, a fake network and a fixed clock, all built by the Coordinator fixture. Installing
 * passes the factory's admission before anything is written or registered. Loading the current
 * version creates a registry record when the installer holds a version the registry does not know.
 * Disabling a source blocks loading and health runs, and every health report is stored as the
 * source's latest health whatever its status. A stale version or an unregistered source is refused
 * a check, and preview builds a source without touching installer or registry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompositionTesting.h"
#include "PackagingTestSupport.h"
#include "composition/ExternalSourceCoordinator.h"
#include "composition/SourceRegistry.h"
#include "composition/SourceRegistryError.h"
#include "contract/AppConfiguration.h"
#include "contract/SourceError.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourcePackageSigner.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::errorOf;
using testing::FakeSourceNetwork;
using testing::registryTestDate;
using testing::rfcSeed;
using testing::TemporaryDirectory;

/// The registry, recording which operations were asked of it.
class RecordingRegistry final : public SourceRegistryServing {
public:
    // The wrapped registry gets std::nullopt and the test clock, so the record dates it sets come
    // from the FixedClock the tests control.
    explicit RecordingRegistry(const Clock& clock) : registry_(std::nullopt, 1'000'000, clock) {}
    // Operation names in call order; tests check it is empty to prove the coordinator never
    // reached the registry.
    std::vector<std::string> calls;

    RegisteredSource registerSource(const SourceManifest& manifest) override {
        calls.push_back("register");
        return registry_.registerSource(manifest);
    }
    std::optional<RegisteredSource> source(const std::string& id) override {
        calls.push_back("source");
        return registry_.source(id);
    }
    std::vector<RegisteredSource> allSources() override {
        calls.push_back("allSources");
        return registry_.allSources();
    }
    RegisteredSource setEnabled(bool isEnabled, const std::string& sourceID) override {
        calls.push_back("setEnabled");
        return registry_.setEnabled(isEnabled, sourceID);
    }
    void remove(const std::string& sourceID) override {
        calls.push_back("remove");
        registry_.remove(sourceID);
    }
    RegisteredSource recordHealth(const SourceHealthReport& report) override {
        calls.push_back("recordHealth");
        return registry_.recordHealth(report);
    }

private:
    SourceRegistry registry_;
};

/// A package of `goldenManifest()` (id dev.example.src, key pub-1) over the
/// base definition, signed with the RFC 8032 seed.
SourcePackage package(SemanticVersion version = {1, 2, 3}, std::set<SourceCapability> capabilities = {
                                                                SourceCapability::network}) {
    SourceManifest manifest = testing::goldenManifest();
    manifest.version = version;
    manifest.capabilities = std::move(capabilities);
    // The payload is the base definition written as JSON, and the icon is the literal bytes
    // "icon", which the tests expect back on the loaded source.
    return SourcePackageSigner().sign(manifest, writeJSON(testing::baseDefinition(), {}), Bytes("icon"),
                                      std::nullopt, rfcSeed());
}

// Must equal the id in goldenManifest(), since the tests look up, check and uninstall the
// installed package by it.
constexpr const char* sourceID = "dev.example.src";

// Members initialise in declaration order, so root, clock, keys and verifier exist before the
// installer, registry and coordinator that take them; reordering them would hand over objects not
// yet built.
struct Coordinator {
    TemporaryDirectory directory;
    std::string root = directory.file("installed");
    FixedClock clock{registryTestDate()};
    // Trusts the public key of rfcSeed() under id pub-1, the key id the golden manifest names, so
    // every package() verifies.
    InMemoryTrustedSigningKeyStore keys{{TrustedSigningKey("pub-1", SourcePackageSigner().publicKey(rfcSeed()))}};
    SourcePackageVerifier verifier{appManifestValidator(), keys};
    std::shared_ptr<SourcePackageInstaller> installer = std::make_shared<SourcePackageInstaller>(root, verifier);
    std::shared_ptr<FakeSourceNetwork> network = std::make_shared<FakeSourceNetwork>();
    std::shared_ptr<RecordingRegistry> registry = std::make_shared<RecordingRegistry>(clock);
    // The factory shares the fixture's verifier and network; 8'388'608 bytes (8 × 1024 × 1024) is
    // its payload limit, the same default the factory tests use.
    ExternalSourceCoordinator coordinator{installer, ExternalSourceFactory(verifier, network, 8'388'608), registry,
                                          clock};
    std::shared_ptr<DeclarativeContextProviding> provider = std::make_shared<EmptyDeclarativeContextProvider>();
    // As the probe tests show, the pipeline's second argument caps an image response in bytes, so
    // the 12,345-byte test image fits easily.
    std::shared_ptr<SourceImagePipeline> pipeline = std::make_shared<SourceImagePipeline>(network, 32'000'000);

    LoadedExternalSource install(SemanticVersion version = {1, 2, 3}) {
        // Passes false for the signing-key change flag and uses the fixture's empty context
        // provider.
        return coordinator.installAndLoad(package(version), false, provider);
    }
    /// What is installed, as the names below the installer's root.
    std::vector<std::string> installed() const {
        std::vector<std::string> names;
        // A missing root counts as nothing installed, so this works before the first install.
        if (fileKind(root) == FileKind::missing) return names;
        for (const auto& entry : listDirectory(root, true)) names.push_back(entry.name);
        return names;
    }
    /// A provider that serves one manga, one chapter, one page and an image of 12,345 bytes.
    void serveHealthyProvider() {
        // FakeSourceNetwork answers by exact URL, so these must match what the base definition
        // builds; the search for "One" leads through m1 and c1 to the image.
        network->answer("https://example.com/search?q=One", R"({"items":[{"id":"m1","title":"One"}]})");
        network->answer("https://example.com/manga/m1", R"({"id":"m1","title":"One"})");
        network->answer("https://example.com/chapters/m1", R"({"chapters":[{"id":"c1"}]})");
        network->answer("https://example.com/pages/c1", R"({"pages":[{"url":"https://example.com/i/1.jpg"}]})");
        network->answer("https://example.com/i/1.jpg", Bytes(12'345, 'i'));
    }
};

// The image-processing capability fails admission, and the checks below show nothing was
// installed, registered or asked of the registry, so admission runs before any write.
TEST(ExternalSourceCoordinator, InstallsOnlyWhatTheFactoryAdmits) {
    Coordinator c;
    EXPECT_EQ(errorOf([&] {
                  c.coordinator.installAndLoad(
                      package({1, 2, 3}, {SourceCapability::network, SourceCapability::imageProcessing}), false,
                      c.provider);
              }),
              "unsupportedDeclarativeCapability(SourceAPI.SourceCapability.imageProcessing)");
    EXPECT_TRUE(c.installed().empty());
    EXPECT_TRUE(c.registry->calls.empty());
    EXPECT_TRUE(c.coordinator.registeredSources().empty());

    // A good install then succeeds on the same coordinator, so the refusal left no state behind.
    const LoadedExternalSource loaded = c.install();
    EXPECT_EQ(loaded.state, (InstalledSourceState{sourceID, {1, 2, 3}}));
    EXPECT_EQ(loaded.source->manifest().id, sourceID);
    EXPECT_EQ(loaded.icon, Bytes("icon"));
    const auto sources = c.coordinator.registeredSources();
    ASSERT_EQ(sources.size(), 1u);
    // Both dates equal registryTestDate() because the clock has not moved, and latestHealth is
    // empty until a health run.
    EXPECT_EQ(sources[0], (RegisteredSource{sourceID, {1, 2, 3}, "pub-1", true, registryTestDate(),
                                            registryTestDate(), std::nullopt}));
    // Installing and loading must make no network request.
    EXPECT_TRUE(c.network->requests.empty());
}

TEST(ExternalSourceCoordinator, LoadsTheCurrentVersion) {
    Coordinator c;
    // With nothing installed, loadCurrent returns empty without consulting the registry.
    EXPECT_FALSE(c.coordinator.loadCurrent(sourceID, c.provider));
    EXPECT_TRUE(c.registry->calls.empty());

    // Installed behind the coordinator's back: no record yet.
    c.installer->install(package(), false);
    const auto loaded = c.coordinator.loadCurrent(sourceID, c.provider);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->state, (InstalledSourceState{sourceID, {1, 2, 3}}));
    EXPECT_EQ(loaded->icon, Bytes("icon"));
    // This lookup shows that loadCurrent created an enabled record at the installed version.
    const auto record = c.registry->source(sourceID);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isEnabled);
    EXPECT_EQ(record->activeVersion, (SemanticVersion{1, 2, 3}));
}

// Disabling makes both loading and a health run fail with sourceDisabled before any request is
// sent; enabling again restores both.
TEST(ExternalSourceCoordinator, ASwitchedOffSourceNeitherLoadsNorRuns) {
    Coordinator c;
    c.serveHealthyProvider();
    const LoadedExternalSource loaded = c.install();
    EXPECT_FALSE(c.coordinator.setEnabled(false, sourceID).isEnabled);
    EXPECT_EQ(errorOf([&] { c.coordinator.loadCurrent(sourceID, c.provider); }), "sourceDisabled");
    EXPECT_EQ(errorOf([&] { c.coordinator.runHealthCheck(loaded, "One", c.pipeline); }), "sourceDisabled");
    EXPECT_TRUE(c.network->requests.empty());

    EXPECT_TRUE(c.coordinator.setEnabled(true, sourceID).isEnabled);
    EXPECT_TRUE(c.coordinator.loadCurrent(sourceID, c.provider));
    EXPECT_EQ(c.coordinator.runHealthCheck(loaded, "One", c.pipeline).status, SourceHealthStatus::operational);
    // Changing an unknown id fails with sourceNotRegistered rather than creating a record.
    EXPECT_EQ(errorOf([&] { c.coordinator.setEnabled(true, "en.unknown"); }), R"(sourceNotRegistered("en.unknown"))");
}

TEST(ExternalSourceCoordinator, RecordsTheReportOfAHealthRun) {
    Coordinator c;
    c.serveHealthyProvider();
    const LoadedExternalSource loaded = c.install();
    // Moving the clock to registryTestDate(60) shows checkedAt is read from the coordinator's
    // clock when the check runs, not taken from the install date.
    c.clock.set(registryTestDate(60));
    const SourceHealthReport report = c.coordinator.runHealthCheck(loaded, "One", c.pipeline);
    EXPECT_EQ(report.status, SourceHealthStatus::operational);
    EXPECT_EQ(report.checkedAt, registryTestDate(60));
    // Five checks run; the last one loading the image, and the network's last key being the image
    // URL, show the image is fetched last.
    ASSERT_EQ(report.checks.size(), 5u);
    EXPECT_EQ(report.checks[4].outcome, SourceHealthOutcome::passed());
    EXPECT_EQ(c.network->keys().back(), "https://example.com/i/1.jpg");
    EXPECT_EQ(c.registry->source(sourceID)->latestHealth, report);

    // A run whose checks fail is recorded all the same.
    c.network->answers.clear();
    const SourceHealthReport broken = c.coordinator.runHealthCheck(loaded, "One", c.pipeline);
    EXPECT_EQ(broken.status, SourceHealthStatus::broken);
    EXPECT_EQ(c.registry->source(sourceID)->latestHealth, broken);
}

TEST(ExternalSourceCoordinator, RunsHealthChecksOnlyForTheActiveVersionOfARegisteredSource) {
    Coordinator c;
    c.serveHealthyProvider();
    const LoadedExternalSource old = c.install();
    // Installing 1.3.0 makes it the active version, so a report from the 1.2.3 handle fails as
    // healthReportMismatch.
    const LoadedExternalSource current = c.install({1, 3, 0});
    EXPECT_EQ(errorOf([&] { c.coordinator.runHealthCheck(old, "One", c.pipeline); }), "healthReportMismatch");
    EXPECT_EQ(c.coordinator.runHealthCheck(current, "One", c.pipeline).sourceVersion, (SemanticVersion{1, 3, 0}));

    // Uninstalling removes both the files and the record, after which even the current handle is
    // refused as unregistered.
    c.coordinator.uninstall(sourceID);
    EXPECT_TRUE(c.installed().empty());
    EXPECT_TRUE(c.coordinator.registeredSources().empty());
    EXPECT_EQ(errorOf([&] { c.coordinator.runHealthCheck(current, "One", c.pipeline); }),
              R"(sourceNotRegistered("dev.example.src"))");
}

TEST(ExternalSourceCoordinator, UninstallingAnUnknownSourceChangesNothing) {
    Coordinator c;
    c.install();
    const auto installed = c.installed();
    const auto sources = c.coordinator.registeredSources();
    // Uninstalling an unknown id is not an error, and both the files and the registry listing stay
    // as they were.
    c.coordinator.uninstall("en.unknown");
    EXPECT_EQ(c.installed(), installed);
    EXPECT_EQ(c.coordinator.registeredSources(), sources);
}

TEST(ExternalSourceCoordinator, PreviewsWithoutInstallingOrRegistering) {
    Coordinator c;
    // Preview admits and builds the source but leaves the installer root and the registry
    // untouched.
    const auto source = c.coordinator.preview(package(), c.provider);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->manifest().id, sourceID);
    EXPECT_TRUE(c.installed().empty());
    EXPECT_TRUE(c.registry->calls.empty());
}

}  // namespace
}  // namespace karvel
