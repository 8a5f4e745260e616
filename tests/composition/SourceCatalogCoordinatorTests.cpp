/*
 * Tests SourceCatalogCoordinator. It reads a repository index through a client, turns entries into
 * catalogue items with a compatibility verdict, checks keys vouched for by signed repositories
 * against a key store and a claims registry, fetches icons, and installs packages through an
 * installer. The Catalogue fixture wires a fake client and installer, a recording key store and a
 * file-backed claims registry over a counting file system. withoutKeyStore builds a coordinator
 * with neither store nor registry. Tests set the fake client's index, package, icon or failure
 * callbacks, then compare results, error descriptions and the store's logged calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CompositionTesting.h"
#include "PublisherKeyStoreTesting.h"
#include "RepositoryCoordinationTesting.h"
#include "composition/SourceCatalogCoordinator.h"
#include "composition/SourceCatalogError.h"
#include "distribution/SourceRepositoryClientError.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::errorOf;
using testing::FakeRepositoryClient;
using testing::FakeSourceInstaller;
using testing::RecordingPublisherKeyStore;
using testing::registered;
using testing::repositoryOne;
using testing::validEntry;

// It differs from publisherKey1, so a store already holding pub-1 with publisherKey1 conflicts
// with the entry.
const Bytes vouchedKey(32, 'k');  // the public key of every valid test entry

// A signed configuration is needed for entries that carry keys; the unsigned repositoryOne() is
// refused with unsignedRepositoryCannotVouchKeys.
SourceRepositoryConfiguration signedRepository() {
    return repositoryOne(SourceRepositoryConfiguration::Signed{"repository-key"});
}

// With no public key the entry vouches for nothing, so the key store and claims registry stay out
// of the test.
SourceRepositoryEntry withoutKey(SourceRepositoryEntry entry) {
    entry.signingPublicKey.reset();
    return entry;
}

// Relies on validEntry having a summary, since it is dereferenced here.
SourceRepositoryEntry named(std::string sourceID, std::string name) {
    SourceRepositoryEntry entry = validEntry(std::move(sourceID));
    entry.summary->name = std::move(name);
    return entry;
}

struct Catalogue {
    FakeRepositoryClient client;
    std::shared_ptr<FakeSourceInstaller> installer = std::make_shared<FakeSourceInstaller>();
    std::shared_ptr<RecordingPublisherKeyStore> keys = std::make_shared<RecordingPublisherKeyStore>();
    testing::TemporaryDirectory directory;
    testing::CountingFileSystem fileSystem;
    std::shared_ptr<RepositoryPublisherTrustRegistry> claims =
        std::make_shared<RepositoryPublisherTrustRegistry>(directory.file("claims.json"), 65'536, fileSystem);
    // As the compatibility test shows, the first version is the supported API and the second the
    // running app's version, here 1.1.0 and 1.0.0.
    SourceCatalogCoordinator coordinator{client, installer, keys, claims, {{1, 1, 0}, {1, 0, 0}, ""}};

    SourceCatalogCoordinator withoutKeyStore() const {
        // Passing null for store and registry turns off key reconciliation and the vouching check
        // on install.
        return SourceCatalogCoordinator(client, installer, nullptr, nullptr, {{1, 1, 0}, {1, 0, 0}, ""});
    }
};

std::vector<std::string> idsOf(const std::vector<SourceCatalogItem>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item.entry.sourceID);
    return ids;
}

// Read across the table, an entry's API must share the major version and be no newer than the
// supported one: supported 1.5.0 accepts 1.4.9, 1.4.9 rejects 1.5.0 and 2.0.0 rejects 1.9.0. For
// app 1.0.0, a maximum of 1.0.0 is compatible, a minimum of 1.0.1 needs a newer app and a maximum
// of 0.9.0 an older one.
TEST(SourceCatalogCompatibility, JudgesAnEntryByItsSummary) {
    using C = SourceCatalogCompatibility;
    struct Case {
        const char* name;
        SemanticVersion supported;
        std::function<void(SourceRepositorySummary&)> change;
        bool dropSummary;
        C expected;
    };
    const Case cases[] = {
        {"no summary", {1, 1, 0}, [](auto&) {}, true, C::legacyMetadataUnavailable()},
        {"another major API", {2, 0, 0}, [](auto& s) { s.apiVersion = {1, 9, 0}; }, false,
         C::unsupportedAPI({1, 9, 0}, {2, 0, 0})},
        {"older supported API", {1, 4, 9}, [](auto& s) { s.apiVersion = {1, 5, 0}; }, false,
         C::unsupportedAPI({1, 5, 0}, {1, 4, 9})},
        {"newer supported API", {1, 5, 0}, [](auto& s) { s.apiVersion = {1, 4, 9}; }, false, C::compatible()},
        {"maximum equals the app", {1, 1, 0}, [](auto& s) { s.maxAppVersion = SemanticVersion{1, 0, 0}; }, false,
         C::compatible()},
        {"minimum one patch above", {1, 1, 0}, [](auto& s) { s.minAppVersion = {1, 0, 1}; }, false,
         C::requiresNewerApp({1, 0, 1})},
        {"maximum below", {1, 1, 0}, [](auto& s) { s.maxAppVersion = SemanticVersion{0, 9, 0}; }, false,
         C::requiresOlderApp({0, 9, 0})},
        {"both API and app fail", {2, 0, 0},
         [](auto& s) {
             // Both checks fail here, and the expected verdict is the API one, so the API is
             // judged first.
             s.apiVersion = {1, 0, 0};
             s.minAppVersion = {3, 0, 0};
         },
         false, C::unsupportedAPI({1, 0, 0}, {2, 0, 0})},
    };
    FakeRepositoryClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourceRepositoryEntry entry = validEntry();
        c.change(*entry.summary);
        // The change runs first so it works on a real summary, then the no-summary case drops it.
        if (c.dropSummary) entry.summary.reset();
        // Built per case because the supported API version is part of the coordinator's
        // configuration.
        const SourceCatalogCoordinator coordinator(client, std::make_shared<FakeSourceInstaller>(), nullptr, nullptr,
                                                   {c.supported, {1, 0, 0}, ""});
        // Verdicts are compared through description(), which also covers the versions inside them.
        EXPECT_EQ(coordinator.compatibility(entry).description(), c.expected.description());
    }
}

TEST(SourceCatalog, KeepsTheNewestEntryOfEachSource) {
    Catalogue c;
    // Versions compare by number, so 1.10.0 beats 1.9.0 and 1.2.0, where a text comparison would
    // pick 1.9.0.
    c.client.index = testing::indexOf({validEntry("a.one", {1, 2, 0}), validEntry("a.one", {1, 10, 0}),
                                       validEntry("a.one", {1, 9, 0})});
    const auto items = c.withoutKeyStore().catalog(repositoryOne());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].entry.version, (SemanticVersion{1, 10, 0}));
    EXPECT_TRUE(items[0].compatibility.isCompatible());
}

TEST(SourceCatalog, OrdersItemsByNameForPeopleThenByIdentifier) {
    Catalogue c;
    c.client.index = testing::indexOf({named("z.one", "beta"), named("y.one", "Ábc"), named("x.one", "abc"),
                                       named("w.two", "same"), named("w.one", "same"), named("v.one", "Zeta")});
    // Accents count ("abc" before "Ábc"); identical names go by identifier.
    EXPECT_EQ(idsOf(c.withoutKeyStore().catalog(repositoryOne())),
              (std::vector<std::string>{"x.one", "y.one", "z.one", "w.one", "w.two", "v.one"}));
}

// With no names to compare, identifiers sort by byte, so "a-one" comes before "a.one" because '-'
// is below '.'.
TEST(SourceCatalog, WithoutSummariesItemsGoByIdentifier) {
    Catalogue c;
    std::vector<SourceRepositoryEntry> entries;
    for (const char* id : {"b.two", "a.one", "a-one"}) {
        SourceRepositoryEntry entry = validEntry(id);
        entry.summary.reset();
        entries.push_back(entry);
    }
    c.client.index = testing::indexOf(entries, 1);
    const auto items = c.withoutKeyStore().catalog(repositoryOne());
    EXPECT_EQ(idsOf(items), (std::vector<std::string>{"a-one", "a.one", "b.two"}));
    // An entry without a summary gets the legacyMetadataUnavailable verdict.
    EXPECT_EQ(items[0].compatibility, SourceCatalogCompatibility::legacyMetadataUnavailable());
}

TEST(SourceCatalog, NamesDifferingOnlyInCaseAreBothListed) {
    Catalogue c;
    c.client.index = testing::indexOf({named("a.one", "Name"), named("b.one", "name")});
    const auto ids = idsOf(c.withoutKeyStore().catalog(repositoryOne()));
    // Only membership is checked: names equal apart from case are both kept, in no promised order.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (std::set<std::string>{"a.one", "b.one"}));
}

TEST(SourceCatalog, PlansUpdatesForEveryRegisteredSourceEvenDisabledOnes) {
    Catalogue c;
    c.client.index = testing::indexOf({withoutKey(validEntry("a.one", {2, 0, 0}))});
    // The registered record is disabled, yet an update is still planned for it.
    c.installer->registered = {registered("a.one", {1, 0, 0}, "pub-1", false)};
    const auto snapshot = c.coordinator.snapshot(repositoryOne());
    ASSERT_EQ(snapshot.updates.size(), 1u);
    // The index entry carries no key, and the planned update needs no confirmation of trust.
    EXPECT_EQ(snapshot.updates[0].trustRequirement, SourceUpdateTrustRequirement::automatic());
}

TEST(SourceCatalogKeys, AnIndexWithoutPublicKeysTouchesNeitherStoreNorRegistry) {
    Catalogue c;
    c.client.index = testing::indexOf({withoutKey(validEntry())});
    c.coordinator.snapshot(repositoryOne());
    EXPECT_TRUE(c.keys->calls.empty());
    // No replacements means the claims file was not written either.
    EXPECT_EQ(c.fileSystem.replacements, 0);
}

TEST(SourceCatalogKeys, TrustsNewVouchedKeysAndRecordsEveryClaim) {
    Catalogue c;
    SourceRepositoryEntry second = validEntry("b.two");
    second.signingKeyID = "pub-2";
    second.signingPublicKey = testing::publisherKey2();
    // pub-2 is already held with the same key the index carries, so only pub-1 should be trusted.
    c.keys->trust({"pub-2", testing::publisherKey2()}, false);
    c.keys->calls.clear();
    c.client.index = testing::indexOf({second, validEntry("a.one")});
    c.coordinator.snapshot(signedRepository());
    // Both keys are looked up, pub-1 first although b.two is listed first, and only the missing
    // pub-1 is trusted.
    EXPECT_EQ(c.keys->calls, (std::vector<std::string>{"key pub-1", "key pub-2", "trust pub-1"}));
    EXPECT_EQ(c.keys->held("pub-1"), (TrustedSigningKey{"pub-1", vouchedKey}));
    // Claims are recorded for both entries, including the key that was already held.
    EXPECT_EQ(c.claims->claims("repo.one").size(), 2u);

    // The same index again trusts nothing new and leaves the claims as they were.
    c.keys->calls.clear();
    c.coordinator.snapshot(signedRepository());
    EXPECT_EQ(c.keys->calls, (std::vector<std::string>{"key pub-1", "key pub-2"}));
    EXPECT_EQ(c.claims->claims("repo.one").size(), 2u);
}

// After each refusal, pub-1 is not held unless the test placed it there beforehand, and the
// installer's registry is never read.
TEST(SourceCatalogKeys, RefusalsLeaveNoKeyTrustedByTheCall) {
    struct Case {
        const char* name;
        SourceRepositoryConfiguration configuration;
        std::function<void(Catalogue&)> arrange;
        std::string error;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"unsigned repository vouching", repositoryOne(), [](Catalogue&) {},
         R"(unsignedRepositoryCannotVouchKeys(repositoryID: "repo.one"))", {}},
        {"stored key differs", signedRepository(),
         [](Catalogue& c) { c.keys->trust({"pub-1", testing::publisherKey1()}, false); },
         R"(signingKeyConflict(keyID: "pub-1"))", {"key pub-1"}},
        {"store conflict while trusting", signedRepository(), [](Catalogue& c) { c.keys->conflictOnTrust = "pub-1"; },
         R"(signingKeyConflict(keyID: "pub-1"))", {"key pub-1", "trust pub-1"}},
        {"claims cannot be written", signedRepository(), [](Catalogue& c) { c.fileSystem.failReplacements = true; },
         "writeFailed", {"key pub-1", "trust pub-1", "remove pub-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue f;
        f.client.index = testing::indexOf({validEntry()});
        c.arrange(f);
        // Clears calls made while arranging, such as the pre-trust of pub-1, so only the
        // snapshot's calls are compared.
        f.keys->calls.clear();
        EXPECT_EQ(errorOf([&] { f.coordinator.snapshot(c.configuration); }), c.error);
        EXPECT_EQ(f.keys->calls, c.calls);
        // In this case pub-1 was stored by the test itself and stays held; the check would fail
        // there.
        if (std::string(c.name) != "stored key differs") {
            EXPECT_FALSE(f.keys->held("pub-1"));
        }
        EXPECT_EQ(f.installer->registryReads, 0);
    }
}

TEST(SourceCatalogKeys, WithoutAKeyStoreNothingIsReconciledOrChecked) {
    Catalogue c;
    c.client.index = testing::indexOf({validEntry()});
    const SourceCatalogCoordinator coordinator = c.withoutKeyStore();
    const auto items = coordinator.catalog(repositoryOne());
    ASSERT_EQ(items.size(), 1u);
    c.client.package = testing::packageOf("dev.example.src");
    // validEntry's pub-1 is held by no store, yet without a key store the installation goes ahead.
    coordinator.downloadAndInstall(items[0], repositoryOne(), false, nullptr);
    EXPECT_EQ(c.installer->installations.size(), 1u);
}

TEST(SourceCatalogIcons, FallBackToThePackage) {
    Catalogue c;
    SourceRepositoryEntry withIcon = validEntry();
    withIcon.summary->iconURL = testing::url("https://cdn.example.com/icon.png");
    const SourceCatalogItem item{withIcon, SourceCatalogCompatibility::compatible()};

    // A summary icon URL is fetched directly, and the client's log shows that single request.
    c.client.icon = "summary icon";
    EXPECT_EQ(c.coordinator.icon(item, repositoryOne()), Bytes("summary icon"));
    EXPECT_EQ(c.client.calls, (std::vector<std::string>{"icon https://cdn.example.com/icon.png"}));

    // When the icon request fails, the icon is taken from the downloaded package instead.
    c.client.iconFailure = [] { throw SourceRepositoryClientError::unexpectedHTTPStatus(404); };
    c.client.package = testing::packageOf("dev.example.src", {1, 0, 0}, Bytes("package icon"));
    EXPECT_EQ(c.coordinator.icon(item, repositoryOne()), Bytes("package icon"));

    SourceRepositoryEntry legacy = validEntry();
    legacy.summary.reset();
    c.client.package = testing::packageOf("dev.example.src");
    // With no summary and a package without an icon, the result is empty rather than an error.
    EXPECT_EQ(c.coordinator.icon({legacy, SourceCatalogCompatibility::legacyMetadataUnavailable()}, repositoryOne()),
              std::nullopt);

    // The icon request still fails from above, so the package is the last resort, and its error
    // propagates.
    c.client.packageFailure = [] { throw SourceRepositoryClientError::payloadIntegrityMismatch(); };
    EXPECT_EQ(errorOf([&] { c.coordinator.icon(item, repositoryOne()); }), "payloadIntegrityMismatch");
}

TEST(SourceCatalogInstallation, RefusesWhatTheAppCannotRunOrTheStoreDoesNotTrust) {
    using C = SourceCatalogCompatibility;
    SourceRepositoryEntry legacy = validEntry();
    legacy.summary.reset();
    struct Case {
        const char* name;
        SourceCatalogItem item;
        bool keyHeld;
        std::string error;
    };
    // Entries without metadata or needing another app are refused as incompatible, and a key the
    // store lacks as not vouched; an empty error marks success.
    const Case cases[] = {
        {"no metadata", {legacy, C::legacyMetadataUnavailable()}, true,
         SourceError::incompatibleSource(std::nullopt).description()},
        {"requires a newer app", {validEntry(), C::requiresNewerApp({2, 0, 0})}, true,
         SourceError::incompatibleSource("1.1.0").description()},
        {"key not vouched", {validEntry(), C::compatible()}, false,
         R"(signingKeyNotVouched(sourceID: "dev.example.src", keyID: "pub-1"))"},
        {"installed", {validEntry(), C::compatible()}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue f;
        // pub-1 is held with vouchedKey, the same key the entry carries, so the vouching check can
        // pass.
        if (c.keyHeld) f.keys->trust({"pub-1", vouchedKey}, false);
        f.client.package = testing::packageOf("dev.example.src");
        EXPECT_EQ(errorOf([&] { f.coordinator.downloadAndInstall(c.item, signedRepository(), true, nullptr); }),
                  c.error);
        EXPECT_EQ(f.installer->installations.size(), c.error.empty() ? 1u : 0u);
        if (c.error.empty()) {
            // The true passed to downloadAndInstall reaches the installer as
            // allowSigningKeyChange.
            EXPECT_TRUE(f.installer->installations[0].allowSigningKeyChange);
        }
    }
}

}  // namespace
}  // namespace karvel
