/*
 * Tests that revoking an enrolled repository with RepositoryRevocationCoordinator is refused
 * without confirmation. With confirmation it drops the repository's trust record and its publisher
 * claims, and it removes a claimed key unless an installed source uses it or another repository
 * claims it with the same fingerprint. Each test builds a fresh Revocation, puts keys in the
 * recording store with hold and adds claims for demo.repo. It then calls revoke and checks the
 * store's call log, the claims, the trust record and how often the installed-key callback ran.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CompositionTesting.h"
#include "EnrollmentTestSupport.h"
#include "PublisherKeyStoreTesting.h"
#include "composition/RepositoryRevocationCoordinator.h"
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::errorOf;
using testing::publisherKey1;
using testing::publisherKey2;
using testing::RecordingPublisherKeyStore;

/// demo.repo enrolled, publisher keys held and claimed, and a counter of the
/// installed-key questions.
struct Revocation {
    testing::TemporaryDirectory directory;
    InMemoryTrustedRepositoryKeyStore repositoryKeys;
    TrustedRepositoryRegistry repositories{std::nullopt, 524'288};
    RepositoryTrustCoordinator trust{repositoryKeys, repositories};
    // Shared with the coordinator; tests read its calls log to see exactly which store operations
    // revoke made.
    std::shared_ptr<RecordingPublisherKeyStore> keys = std::make_shared<RecordingPublisherKeyStore>();
    testing::CountingFileSystem fileSystem;
    std::shared_ptr<RepositoryPublisherTrustRegistry> claims =
        std::make_shared<RepositoryPublisherTrustRegistry>(directory.file("claims.json"), 65'536, fileSystem);
    std::set<std::string> installed;
    int installedQuestions = 0;
    // The callback reads installed at call time, so a test may fill installed after construction;
    // installedQuestions shows whether revoke asked at all.
    RepositoryRevocationCoordinator coordinator{trust, keys, claims, [this] {
                                                    ++installedQuestions;
                                                    return installed;
                                                }};

    // Every test starts with demo.repo enrolled, so trust.record("demo.repo") is true until a
    // revocation removes it.
    Revocation() { trust.enroll(trust.preview(testing::demoRequest()), true, Date{}); }

    // Clearing the log after trusting leaves only the coordinator's own calls for the assertions.
    void hold(std::vector<TrustedSigningKey> held) {
        for (const auto& key : held) keys->trust(key, false);
        keys->calls.clear();
    }
    // Strips the seven-character "remove " prefix, so a logged "remove k1" yields "k1".
    std::vector<std::string> removals() const {
        std::vector<std::string> removed;
        for (const auto& call : keys->calls)
            if (call.starts_with("remove ")) removed.push_back(call.substr(7));
        return removed;
    }
};

// Two keys share a fingerprint unless one is built with publisherKey2().
TrustedSigningKey key(std::string keyID, Bytes publicKey = publisherKey1()) { return {std::move(keyID), publicKey}; }

TEST(RepositoryRevocation, WithoutConfirmationNothingChanges) {
    Revocation r;
    r.hold({key("k1")});
    r.claims->addClaims("demo.repo", {key("k1")});
    // The refusal comes before any work: the store sees no call, the claims stay and the installed
    // callback is never asked.
    EXPECT_EQ(errorOf([&] { r.coordinator.revoke("demo.repo", false); }), "explicitConfirmationRequired");
    EXPECT_TRUE(r.trust.record("demo.repo"));
    EXPECT_TRUE(r.keys->held("k1"));
    EXPECT_TRUE(r.keys->calls.empty());
    EXPECT_EQ(r.claims->claims("demo.repo").size(), 1u);
    EXPECT_EQ(r.installedQuestions, 0);
}

TEST(RepositoryRevocation, ARepositoryWithoutClaimsRemovesNoKeyAndWritesNothing) {
    Revocation r;
    r.hold({key("k1")});
    // With nothing claimed, the trust record still goes, but the store gets no call and the claims
    // file is not rewritten.
    r.coordinator.revoke("demo.repo", true);
    EXPECT_FALSE(r.trust.record("demo.repo"));
    EXPECT_TRUE(r.keys->calls.empty());
    EXPECT_EQ(r.fileSystem.replacements, 0);
    EXPECT_EQ(r.installedQuestions, 1);
}

TEST(RepositoryRevocation, KeepsKeysThatAreStillNeededOrVouchedFor) {
    struct Case {
        const char* name;
        std::function<void(Revocation&)> arrange;
        std::vector<std::string> removed;
        bool heldAfterwards;
    };
    const Case cases[] = {
        {"used by an installed source", [](Revocation& r) { r.installed = {"k1"}; }, {}, true},
        {"also claimed elsewhere with the same fingerprint",
         [](Revocation& r) { r.claims->addClaims("other.repo", {key("k1")}); }, {}, true},
        {"claimed elsewhere under the same id with another fingerprint",
         [](Revocation& r) { r.claims->addClaims("other.repo", {key("k1", publisherKey2())}); }, {"k1"}, false},
        {"no longer held by the store", [](Revocation& r) { r.keys->remove("k1"); r.keys->calls.clear(); }, {"k1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Revocation r;
        r.hold({key("k1")});
        r.claims->addClaims("demo.repo", {key("k1")});
        c.arrange(r);
        r.coordinator.revoke("demo.repo", true);
        EXPECT_EQ(r.removals(), c.removed);
        EXPECT_EQ(r.keys->held("k1").has_value(), c.heldAfterwards);
        // In every case the revoked repository's claims are cleared, whether or not its key was
        // removed.
        EXPECT_TRUE(r.claims->claims("demo.repo").empty());
    }
}

TEST(RepositoryRevocation, AFailedRemovalStopsAndASecondRevocationFinishes) {
    Revocation r;
    r.hold({key("k1"), key("k2"), key("k3")});
    r.claims->addClaims("demo.repo", {key("k1"), key("k2"), key("k3")});
    // With failingRemoval set to 2, the first revoke removes k1, then stops with the error before
    // k3 and keeps all three claims.
    r.keys->failingRemoval = 2;
    EXPECT_EQ(errorOf([&] { r.coordinator.revoke("demo.repo", true); }), "persistenceFailure(-1)");
    EXPECT_FALSE(r.keys->held("k1"));
    EXPECT_TRUE(r.keys->held("k2"));
    EXPECT_TRUE(r.keys->held("k3"));
    EXPECT_EQ(r.claims->claims("demo.repo").size(), 3u);

    // Because the claims survived, the retry still knows which keys to remove and finishes the
    // job.
    r.coordinator.revoke("demo.repo", true);
    EXPECT_FALSE(r.keys->held("k2"));
    EXPECT_FALSE(r.keys->held("k3"));
    EXPECT_TRUE(r.claims->claims("demo.repo").empty());
}

}  // namespace
}  // namespace karvel
