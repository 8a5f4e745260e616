/*
 * Tests SourceUpdateCoordinator against a fake repository client and a fake installer.
 * checkForUpdates fetches the repository index before it reads the installer's registry. It then
 * yields a candidate whose trust requirement is automatic when the installed and offered signing
 * keys match, and explicitSigningKeyTrust(previous, proposed) when they differ. downloadAndInstall
 * stops an unapproved key change before any package download, and installs nothing when the
 * download throws. Each test builds a fresh Updates, so the client's call log and the installer's
 * counters start empty.
 */
#include <gtest/gtest.h>

#include "CompositionTesting.h"
#include "RepositoryCoordinationTesting.h"
#include "composition/SourceUpdateCoordinator.h"
#include "composition/SourceUpdateCoordinatorError.h"
#include "distribution/SourceRepositoryClientError.h"
#include "distribution/RepositorySignatureError.h"

namespace karvel {
namespace {

using testing::FakeRepositoryClient;
using testing::FakeSourceInstaller;
using testing::registered;
using testing::validEntry;

// The coordinator is declared last because members are initialised in declaration order. This way
// client and installer already exist when the coordinator is built from them.
struct Updates {
    FakeRepositoryClient client;
    // The installer is held by a shared pointer, so the test reads registered, registryReads and
    // installations on the same object the coordinator was given.
    std::shared_ptr<FakeSourceInstaller> installer = std::make_shared<FakeSourceInstaller>();
    SourceUpdateCoordinator coordinator{client, installer};
};

// The signing key ID is the only field changed from validEntry, because it is what decides the
// trust requirement in these tests.
SourceRepositoryEntry entry(std::string sourceID, SemanticVersion version, std::string keyID) {
    SourceRepositoryEntry e = validEntry(std::move(sourceID), version);
    e.signingKeyID = std::move(keyID);
    return e;
}

// The candidate has a.one 1.0.0 installed under key "P" and 1.1.0 offered under key "Q". The
// requirement is passed through unchanged, so a case can pair this key change with automatic
// trust.
SourceUpdateCandidate candidate(SourceUpdateTrustRequirement requirement) {
    return {{"a.one", {1, 0, 0}, "P"}, entry("a.one", {1, 1, 0}, "Q"), std::move(requirement)};
}

// Both sources are in the index. a.one keeps key pub-1, so it needs no approval. b.two moves from
// pub-1 to pub-2, so its requirement names both keys in previous, proposed order.
TEST(SourceUpdateCoordinator, PlansOverEveryRegisteredSourceAfterTheIndex) {
    Updates u;
    u.client.index = testing::indexOf({entry("a.one", {1, 1, 0}, "pub-1"), entry("b.two", {2, 0, 0}, "pub-2")});
    u.installer->registered = {registered("a.one", {1, 0, 0}, "pub-1", false), registered("b.two", {1, 0, 0}, "pub-1")};
    const auto candidates = u.coordinator.checkForUpdates(testing::repositoryOne());
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].installed, (InstalledSourceReference{"a.one", {1, 0, 0}, "pub-1"}));
    EXPECT_EQ(candidates[0].trustRequirement, SourceUpdateTrustRequirement::automatic());
    EXPECT_EQ(candidates[1].trustRequirement, SourceUpdateTrustRequirement::explicitSigningKeyTrust("pub-1", "pub-2"));
}

// An empty registry still costs exactly one index call and one registry read, and yields no
// candidates.
TEST(SourceUpdateCoordinator, WithNothingRegisteredTheIndexIsStillFetched) {
    Updates u;
    EXPECT_TRUE(u.coordinator.checkForUpdates(testing::repositoryOne()).empty());
    EXPECT_EQ(u.client.calls, (std::vector<std::string>{"index"}));
    EXPECT_EQ(u.installer->registryReads, 1);
}

// The signature error leaves the coordinator under its case name. A registry read count of zero
// shows that index verification comes before any registry access.
TEST(SourceUpdateCoordinator, AnIndexThatFailsVerificationStopsBeforeTheRegistry) {
    Updates u;
    u.client.indexFailure = [] { throw RepositorySignatureError::invalidSignature(); };
    EXPECT_EQ(testing::errorOf([&] { u.coordinator.checkForUpdates(testing::repositoryOne()); }), "invalidSignature");
    EXPECT_EQ(u.installer->registryReads, 0);
}

// Each case records the error text expected from downloadAndInstall, the client calls that must
// follow, and the installer flag. An empty error text means the call must not throw.
// allowSigningKeyChange is nullopt when nothing may be installed. Otherwise it is the flag the
// single installation must carry.
TEST(SourceUpdateCoordinator, AKeyChangeNeedsApprovalBeforeAnyDownload) {
    struct Case {
        const char* name;
        SourceUpdateTrustRequirement requirement;
        bool approval;
        std::string error;
        std::vector<std::string> downloads;
        std::optional<bool> allowSigningKeyChange;
    };
    // The last two cases show that the installer's flag follows the approval argument even when
    // the key is unchanged.
    const Case cases[] = {
        {"changed key, not approved", SourceUpdateTrustRequirement::explicitSigningKeyTrust("P", "Q"), false,
         R"(signingKeyChangeRequiresApproval(previous: "P", proposed: "Q"))", {}, std::nullopt},
        {"changed key, approved", SourceUpdateTrustRequirement::explicitSigningKeyTrust("P", "Q"), true, "",
         {"package a.one"}, true},
        {"same key", SourceUpdateTrustRequirement::automatic(), false, "", {"package a.one"}, false},
        {"same key, approval passed on", SourceUpdateTrustRequirement::automatic(), true, "", {"package a.one"}, true},
    };
    // A fresh Updates per case keeps calls and installations from leaking between cases.
    // SCOPED_TRACE adds the case name to any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Updates u;
        u.client.package = testing::packageOf("a.one", {1, 1, 0});
        EXPECT_EQ(testing::errorOf([&] {
                      u.coordinator.downloadAndInstall(candidate(c.requirement), testing::repositoryOne(), c.approval,
                                                       nullptr);
                  }),
                  c.error);
        EXPECT_EQ(u.client.calls, c.downloads);
        if (c.allowSigningKeyChange) {
            ASSERT_EQ(u.installer->installations.size(), 1u);
            EXPECT_EQ(u.installer->installations[0].allowSigningKeyChange, *c.allowSigningKeyChange);
        } else {
            EXPECT_TRUE(u.installer->installations.empty());
        }
    }
}

// A payload integrity mismatch raised by the package download propagates by name, and the
// installer is never reached.
TEST(SourceUpdateCoordinator, AFailedDownloadInstallsNothing) {
    Updates u;
    u.client.packageFailure = [] { throw SourceRepositoryClientError::payloadIntegrityMismatch(); };
    EXPECT_EQ(testing::errorOf([&] {
                  u.coordinator.downloadAndInstall(candidate(SourceUpdateTrustRequirement::automatic()),
                                                   testing::repositoryOne(), false, nullptr);
              }),
              "payloadIntegrityMismatch");
    EXPECT_TRUE(u.installer->installations.empty());
}

}  // namespace
}  // namespace karvel
